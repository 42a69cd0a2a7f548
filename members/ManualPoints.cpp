#include "members/ManualPoints.h"

#include "members/MemberExchange.h"

namespace tovan {

namespace {
constexpr std::int64_t kMostPoints = 1'000'000'000'000;
}

std::optional<std::int64_t> PointsValue(const QString &text) {
    bool ok = false;
    const qlonglong points = text.trimmed().toLongLong(&ok);
    if (!ok || points >= kMostPoints || points <= -kMostPoints) return std::nullopt;
    return points;
}

OperationOutcome DecidePointsReply(const QString &text) {
    const auto reply = ReadMemberReply(text);
    if (!reply) return {OperationOutcome::Kind::Unreadable, kMemberNoReplyText};
    if (!reply->Succeeded()) return {OperationOutcome::Kind::Refused, reply->msg};
    return {OperationOutcome::Kind::Done, kPointsDoneText};
}

}  // namespace tovan
