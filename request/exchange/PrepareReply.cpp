/*
 * Turns reply text into JSON and JSON values back into text. Replies that can't be parsed and
 * members that are absent come back as nullopt, so callers need no exception handling for them.
 */
#include "request/exchange/PrepareReply.h"

#include "request/JsonLimits.h"
#include "request/TextCodec.h"

namespace tovan {

std::optional<nlohmann::ordered_json> PrepareReply(std::string_view text, char opening) {
    // With '{', the text "ok {"a":1}" is parsed from the brace on; only the front is cut, never
    // what follows the value.
    const auto start = text.find(opening);
    if (start != std::string_view::npos)
        text.remove_prefix(start);
    nlohmann::ordered_json value = ParseOutsideJson<nlohmann::ordered_json>(text);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<nlohmann::ordered_json> PrepareReply(const QString &text, char opening) {
    const QByteArray utf8 = text.toUtf8();
    return PrepareReply(std::string_view(utf8.constData(), utf8.size()), opening);
}

QString RepairQuotes(QString text) {
    // EF BB 3F is not UTF-8, so a reply holding it is read as GBK: EF BB is "锘", 3F is "?".
    static const QString mangled = QString::fromStdString(GbkToUtf8("\xEF\xBB\x3F"));
    return text.replace(mangled, QStringLiteral("\""));
}

QString JsonText(const nlohmann::ordered_json &value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Compact, on one line. Invalid UTF-8 is replaced, where dump() would throw by default.
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<QString> MemberText(const nlohmann::ordered_json &object, const char *name) {
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(name);
    // Only an absent member gives nullopt; one that is present but null gives the text "null".
    if (found == object.end())
        return std::nullopt;
    return JsonText(*found);
}

}  // namespace tovan
