/*
 * Finds the JSON array in a reply that may carry other text before it, and turns single members
 * into display text.
 */
#include "transactions/ReplyRecords.h"

#include <nlohmann/json.hpp>

#include "request/JsonLimits.h"

namespace tovan {

std::optional<nlohmann::json> RecordArray(std::string_view reply) {
    const size_t open = reply.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    nlohmann::json records = ParseOutsideJson<nlohmann::json>(reply.substr(open));
    if (!records.is_array()) return std::nullopt;
    return records;
}

std::string RecordText(const nlohmann::json &record, const char *key) {
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return {};
    if (found->is_string()) return found->get<std::string>();
    // Strings returned earlier because dump would put quotes around them; the number 12 becomes
    // "12".
    return found->dump();
}

}  // namespace tovan
