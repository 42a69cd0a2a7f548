#pragma once
// The folder picker: the platform's dialog, owned by the application window, file-system
// folders only; the program's windows are disabled while it is open.
#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace tovan {

// The configured dialog: title, folders only, `startFolder` preselected when it exists. Without
// an owner the active window owns it.
std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget *owner, const QString &title, const QString &startFolder);

// True with the chosen folder in `folder`; false when the cashier cancels. `folder` comes in
// as the optional starting folder.
bool SelectFolder(QWidget *owner, const QString &title, QString &folder);

}  // namespace tovan
