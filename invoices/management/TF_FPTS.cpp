/*
 * Configures the shared action dialog for a push and reveals its title label.
 */
#include "invoices/management/TF_FPTS.h"

namespace tovan::invoices {

TF_FPTS::TF_FPTS(QWidget *parent)
    : InvoiceActionDialog(InvoiceDialog::Push, QStringLiteral("TF_FPTS"), QStringLiteral("发票推送"), parent) {
    Lab_Title->setText(QStringLiteral("发票推送"));
    Lab_Title->show();
}

}  // namespace tovan::invoices
