#pragma once
// The push dialog "发票推送": posts "push" for the selected invoice.
#include "invoices/management/InvoiceActionDialog.h"

namespace tovan::invoices {

class TF_FPTS : public InvoiceActionDialog {
    Q_OBJECT
public:
    explicit TF_FPTS(QWidget *parent = nullptr);

protected:
    QString ThirdValue() const override { return QStringLiteral("push"); }
};

}  // namespace tovan::invoices
