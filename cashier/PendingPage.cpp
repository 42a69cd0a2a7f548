/*
 * Fills a page with one grey note; the label is the page's child, so Qt deletes it with the page.
 */
#include "cashier/PendingPage.h"

#include <QLabel>

namespace tovan {

PendingPage::PendingPage(const QString &name, QWidget *parent) : MainPage(name, parent) {
    auto *note = new QLabel(QStringLiteral("此页面尚未构建。"), this);
    note->setObjectName(QStringLiteral("PendingNote"));
    note->setGeometry(20, 20, 400, 30);
    note->setStyleSheet(QStringLiteral("color:#808080;font-size:16px;"));
}

}  // namespace tovan
