#pragma once
// The extension dialog "发票延期", also the void: posts what its invisible Lab_M carries.
#include <QLabel>

#include "invoices/management/InvoiceActionDialog.h"

namespace tovan::invoices {

class TF_FPYQ : public InvoiceActionDialog {
    Q_OBJECT
public:
    explicit TF_FPYQ(QWidget *parent = nullptr);

    // Invisible: "delay" (延票) or "zf" (作废).
    QLabel *Lab_M;

protected:
    QString ThirdValue() const override { return Lab_M->text(); }
};

}  // namespace tovan::invoices
