/*
 * Configures the shared action dialog for a red reversal, leaving Lab_Title untouched.
 */
#include "invoices/management/TF_DDCH.h"

namespace tovan::invoices {

TF_DDCH::TF_DDCH(QWidget *parent)
    : InvoiceActionDialog(InvoiceDialog::RedReversal, QStringLiteral("TF_DDCH"), QStringLiteral("发票冲红"), parent) {}

}  // namespace tovan::invoices
