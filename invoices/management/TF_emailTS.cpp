/*
 * Configures the shared action dialog for e-mail, adding an address field and its check.
 */
#include "invoices/management/TF_emailTS.h"

namespace tovan::invoices {

TF_emailTS::TF_emailTS(QWidget *parent)
    : InvoiceActionDialog(InvoiceDialog::Email, QStringLiteral("TF_emailTS"), QStringLiteral("邮件推送"), parent) {
    Lab_Title->setText(QStringLiteral("邮件推送"));
    Lab_Title->show();
    email = AddField(QStringLiteral("email"), QStringLiteral("邮箱地址"), kExtraTop);
}

QString TF_emailTS::Refusal() const {
    // Trimmed the same way as in ThirdValue(), so the text checked is the text sent. An empty
    // result means there is no objection.
    const QString address = email->text().trimmed();
    if (address.isEmpty()) return QStringLiteral("邮箱地址不能为空");
    if (!address.contains(QLatin1Char('@'))) return QStringLiteral("邮箱地址格式错误！");
    return {};
}

}  // namespace tovan::invoices
