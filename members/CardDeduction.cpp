#include "members/CardDeduction.h"

#include "members/MemberExchange.h"
#include "request/Money.h"

#include <QRegularExpression>

namespace tovan {

std::optional<std::int64_t> DeductionFen(const QString &amount) {
    static const QRegularExpression plain(QStringLiteral("^([0-9]+)(?:\\.([0-9]*))?$|^\\.([0-9]+)$"));
    const QString text = amount.trimmed();
    const QRegularExpressionMatch match = plain.match(text);
    if (!match.hasMatch()) return std::nullopt;
    try {
        // The shared conversion bounds the amount; the fen themselves are cut, not rounded.
        YuanToFen(text.toStdString());
    } catch (const InvalidAmount &) {
        return std::nullopt;
    }
    const QString whole = match.captured(1).isEmpty() ? QStringLiteral("0") : match.captured(1);
    const QString fraction = (match.captured(2) + match.captured(3) + QStringLiteral("00")).left(2);
    return whole.toLongLong() * 100 + fraction.toLongLong();
}

bool DeductionAccepted(const std::optional<std::int64_t> &fen) { return fen && *fen >= 1; }

OperationOutcome DecideDeductionReply(const QString &text, const QString &amount, const QString &orderNumber) {
    const auto reply = ReadMemberReply(text);
    if (!reply) return {OperationOutcome::Kind::Unreadable, kMemberNoReplyText};
    if (!reply->Succeeded()) return {OperationOutcome::Kind::Refused, reply->msg};
    return {OperationOutcome::Kind::Done, DeductionDoneText(QString::number(amount.trimmed().toDouble(), 'g', 15), orderNumber)};
}

QString DeductionDoneText(const QString &amount, const QString &orderNumber) {
    return QStringLiteral("扣款成功！本次金额:") + amount + QStringLiteral(" 单号:") + orderNumber;
}

}  // namespace tovan
