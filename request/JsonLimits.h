#pragma once
// JSON that comes from outside (replies, request bodies, settings files) is parsed only when
// its nesting stays within a fixed depth: writing a value back as text, comparing or copying it
// walks the nesting recursively, so an unbounded depth would overflow the stack.
#include <string_view>

namespace tovan {

// Deeper than any reply, body or setting of these services (a list of objects of lists).
inline constexpr int kJsonNestingLimit = 64;

// Whether no array or object in the text (strings skipped) opens deeper than `limit`. Linear,
// and true for text that is not JSON at all: the parser judges that.
bool JsonNestingWithin(std::string_view text, int limit = kJsonNestingLimit);

// The parsed value, or a discarded one (is_discarded()) when the text is too deep or not JSON.
template <typename Json>
Json ParseOutsideJson(std::string_view text) {
    if (!JsonNestingWithin(text)) return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

}  // namespace tovan
