/*
 * Shows a modal folder dialog and hands back the choice in native notation. The caller's folder
 * serves as both start and result, and it is overwritten only after an accepted, existing folder.
 */
#include "session/utilities/SelectFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tovan {

std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget *owner, const QString &title, const QString &startFolder) {
    auto dialog = std::make_unique<QFileDialog>(owner ? owner : QApplication::activeWindow(), title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::ApplicationModal);
    // A start folder that no longer exists is skipped, which leaves the dialog at its own default.
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir()) {
        dialog->setDirectory(startFolder);
    }
    return dialog;
}

bool SelectFolder(QWidget *owner, const QString &title, QString &folder) {
    const auto dialog = MakeFolderDialog(owner, title, folder);
    if (dialog->exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog->selectedFiles();
    // A typed path may not be a folder, so acceptance alone is not enough.
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isDir()) return false;
    folder = QDir::toNativeSeparators(chosen.first());
    return true;
}

}  // namespace tovan
