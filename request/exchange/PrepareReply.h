#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace tovan {

// Turns a reply text into JSON: everything before the first opening character ('{' for object
// replies, '[' for lists) is cut off, a byte-order mark included; without one the whole text is
// parsed. Nothing when the result is not JSON or nests deeper than kJsonNestingLimit.
std::optional<nlohmann::ordered_json> PrepareReply(std::string_view text, char opening = '{');
std::optional<nlohmann::ordered_json> PrepareReply(const QString &text, char opening = '{');

// The text of a JSON value as the reply handlers take it: strings as they are, null as "null",
// anything else as its JSON text.
QString JsonText(const nlohmann::ordered_json &value);

// The service's replies may carry the bytes EF BB 3F (a byte-order mark that lost its last byte)
// where a double quote belongs; read as text they are "锘?", and each becomes a double quote again.
QString RepairQuotes(QString text);

// The text of a member of an object, or nothing when the object has no such member.
std::optional<QString> MemberText(const nlohmann::ordered_json &object, const char *name);

}  // namespace tovan
