/*
 * Asks the cashier for a remark on a points payment and hands back the text. Remark runs the
 * dialog modally and returns result_, which only the confirm button fills. Cancelling leaves it
 * empty, so an empty return means that no remark was given.
 */
#include "cashier/payment/TF_JFBZ.h"

#include "session/tF_dialogbox.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TF_JFBZ::TF_JFBZ(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog) {
    setObjectName(QStringLiteral("TF_JFBZ"));
    setWindowTitle(QStringLiteral("积分备注"));
    setFixedSize(375, 212);
    auto *caption = new QLabel(QStringLiteral("订单金额:"), this);
    Lab_JE = new QLabel(this);
    Lab_JE->setObjectName(QStringLiteral("Lab_JE"));
    FPBZ_MEMO = new QPlainTextEdit(this);
    FPBZ_MEMO->setObjectName(QStringLiteral("FPBZ_MEMO"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("确定"));
    spd_2 = new QToolButton(this);
    spd_2->setObjectName(QStringLiteral("spd_2"));
    spd_2->setText(QStringLiteral("取消"));
    auto *amount = new QHBoxLayout;
    amount->addWidget(caption);
    amount->addWidget(Lab_JE, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(spd_2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(amount);
    layout->addWidget(FPBZ_MEMO, 1);
    layout->addLayout(buttons);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_JFBZ::SpeedButton1Click);
    connect(spd_2, &QToolButton::clicked, this, &TF_JFBZ::spd_2Click);
}

QString TF_JFBZ::Remark(const QString &amount) {
    Lab_JE->setText(amount);
    // Cleared before exec so that a dialog dismissed without either button, by Escape for
    // instance, returns an empty text and not the remark of the previous order.
    result_.clear();
    exec();
    return result_;
}

void TF_JFBZ::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    tovan::BringProgramToFront(this);
}

void TF_JFBZ::SpeedButton1Click() {
    const QString remark = FPBZ_MEMO->toPlainText().trimmed();
    // The text is already trimmed, so a memo of blanks or line breaks alone counts as empty; the
    // dialog then stays open for another try.
    if (remark.isEmpty()) {
        tovan::ShowMessageBox(QStringLiteral("请先输入积分备注信息！"), 1, 0, this);
        return;
    }
    result_ = remark;
    accept();
}

void TF_JFBZ::spd_2Click() {
    result_.clear();
    reject();
}
