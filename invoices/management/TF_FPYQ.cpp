/*
 * Configures the shared action dialog for an extension and presets the word it posts.
 */
#include "invoices/management/TF_FPYQ.h"

#include "cashier/Controls.h"

namespace tovan::invoices {

TF_FPYQ::TF_FPYQ(QWidget *parent)
    : InvoiceActionDialog(InvoiceDialog::Extend, QStringLiteral("TF_FPYQ"), QStringLiteral("发票延期"), parent) {
    Lab_Title->setText(QStringLiteral("发票延期"));
    Lab_Title->show();
    // ThirdValue() reads this label, so "delay" is posted unless its text is changed.
    Lab_M = Label(this, QStringLiteral("Lab_M"), QStringLiteral("delay"), QRect());
    Lab_M->hide();
}

}  // namespace tovan::invoices
