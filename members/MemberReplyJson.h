#pragma once
// The member reply as JSON, for readers of more than `code` and `msg` (the member record of a
// lookup, the boss card refund's own fields). Kept apart so that windows need not parse JSON.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tovan {

// The whole reply text parsed as JSON; nothing when it is not a JSON object.
std::optional<nlohmann::ordered_json> ParseMemberReply(const QString &text);

}  // namespace tovan
