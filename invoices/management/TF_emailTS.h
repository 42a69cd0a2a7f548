#pragma once
// The e-mail dialog "邮件推送": sends the invoice to the address typed in its field.
#include <QLineEdit>

#include "invoices/management/InvoiceActionDialog.h"

namespace tovan::invoices {

class TF_emailTS : public InvoiceActionDialog {
    Q_OBJECT
public:
    explicit TF_emailTS(QWidget *parent = nullptr);

    QLineEdit *email;

protected:
    QString ThirdValue() const override { return email->text().trimmed(); }
    QString Refusal() const override;
    void Succeeded() override { email->clear(); }
};

}  // namespace tovan::invoices
