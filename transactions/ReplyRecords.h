#pragma once
// The records of a list reply as the grids read them, shared by the transactions and invoice
// lists: the JSON array from the reply's first "[" on, and each member as text.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tovan {

// The array from the first "[" on, parsed within the nesting limit of outside JSON; nothing when
// there is no "[" or the rest is no array.
std::optional<nlohmann::json> RecordArray(std::string_view reply);

// A member as a grid shows it: strings as they are, numbers and other values as their JSON text,
// nothing for null or a missing member.
std::string RecordText(const nlohmann::json &record, const char *key);

}  // namespace tovan
