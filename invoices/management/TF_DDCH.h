#pragma once
// The red reversal dialog "发票冲红": posts "red" for the selected invoice; it stays open after a
// refusal.
#include "invoices/management/InvoiceActionDialog.h"

namespace tovan::invoices {

class TF_DDCH : public InvoiceActionDialog {
    Q_OBJECT
public:
    explicit TF_DDCH(QWidget *parent = nullptr);

protected:
    QString ThirdValue() const override { return QStringLiteral("red"); }
};

}  // namespace tovan::invoices
