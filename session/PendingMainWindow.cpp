/*
 * Builds a fixed notice as a centred label in a layout; the label and layout are children of the
 * window, which deletes them with itself.
 */
#include "PendingMainWindow.h"

#include "tF_dialogbox.h"

#include <QLabel>
#include <QVBoxLayout>

PendingMainWindow::PendingMainWindow(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PendingMainWindow"));
    auto *label = new QLabel(QStringLiteral("收银页面尚未构建。\nThe cashier pages are not built yet."), this);
    label->setObjectName(QStringLiteral("PendingText"));
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    resize(480, 200);
    tovan::ApplyStandardTitle(this);
}
