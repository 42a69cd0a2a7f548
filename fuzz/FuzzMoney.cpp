// Yuan texts to fen: an accepted text lies within half a fen of its own value, and the fen
// value's text is read back as the same fen value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "request/Money.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::int64_t fen = 0;
    try {
        fen = tovan::YuanToFen(text);
    } catch (const tovan::InvalidAmount &) {
        try {
            tovan::PaymentFen(text);
        } catch (const tovan::InvalidAmount &) {
            return 0;
        }
        std::abort();   // a payment amount that is no amount
    }
    if (fen > tovan::kMaxFen || fen < -tovan::kMaxFen) std::abort();
    // The text's value, read more precisely than a double holds it.
    const long double value = std::strtold(text.c_str(), nullptr) * 100.0L;
    if (std::fabs(static_cast<long double>(fen) - value) > 0.5L + std::fabs(value) * 1e-15L) std::abort();
    if (tovan::YuanToFen(tovan::FenToYuanText(fen)) != fen) std::abort();
    bool payment = true;
    try {
        tovan::PaymentFen(text);
    } catch (const tovan::InvalidAmount &) {
        payment = false;
    }
    if (payment != (fen >= 1)) std::abort();
    return 0;
}
