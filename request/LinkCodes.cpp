/*
 * Builds the text of invoice and points links, disguises it by ordered text replacements and hands
 * it out as a parameter or as a QR bitmap. A digit drawn for each link picks one of three
 * replacement tables; it is not sent, so the reading side tries the tables and keeps a result that
 * scrambles back to the same input. The CRC and the operating system's random bytes serve the
 * order number suffix, the random source also the digit. Failures come back as empty text or, for
 * the digit, as 0.
 */
#include "request/LinkCodes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "request/Signing.h"
#include "request/SystemCrypto.h"

namespace tovan {

namespace {

// Entry i is the CRC of the single byte i, worked out bit by bit from the top. For i = 1, seven
// shifts bring 0x0100 to 0x8000, and the eighth drops that bit and leaves 0x1021.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned int i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

const ReplacementList &TableFor(int digit, const LinkTables &tables) {
    if (digit == 0) return tables.zero;
    return digit % 2 == 1 ? tables.odd : tables.even;
}

std::string ReplaceAll(std::string text, const std::string &find, const std::string &replace) {
    // An empty search text would match at the same position for ever. It can occur, as
    // LinkUnscramble searches for the replacement texts and the settings allow those to be empty.
    if (find.empty()) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    // Continues behind each match in the source text, so inserted text is not searched again in
    // this pass: "aaa" with "aa" to "b" gives "ba".
    for (size_t at; (at = text.find(find, from)) != std::string::npos; from = at + find.size()) {
        out.append(text, from, at - from).append(replace);
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string DefaultDateAfterDays(int days) {
    const auto when = std::chrono::system_clock::now() + std::chrono::hours(24) * days;
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[32];
    // tm_year counts from 1900 and tm_mon from 0. Month and day carry no leading zero, as in
    // 2024/3/5.
    std::snprintf(buffer, sizeof buffer, "%d/%d/%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return buffer;
}

int WholeNumberOrZero(const std::string &text) {
    // Nine characters at most keep the value within an int, so stoi cannot overflow. The whole
    // text has to be a number: "+7" gives 7, but "7 days" gives 0.
    if (text.empty() || text.size() > 9) return 0;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return 0;
    }
    return std::stoi(text);
}

// The link text up to and including the amount and order: "s=<company>S<shop>&t=<amount>&b=<order>[&m=<date>]".
std::string LinkHead(const LinkContext &context, std::string_view orderId, std::string_view amount) {
    std::string text = "s=" + context.companyId + "S" + context.shopId + "&t=" + std::string(amount) + "&b=" +
                       std::string(orderId);
    const int days = WholeNumberOrZero(context.invoiceQrDays);
    // Zero, negative and unreadable day counts all leave the date field out.
    if (days > 0) {
        text += "&m=" + (context.dateAfterDays ? context.dateAfterDays(days) : DefaultDateAfterDays(days));
    }
    return text;
}

// The names of a link text's fields in their order ("s", "t", "b", ...).
std::vector<std::string> FieldNames(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    // With "<=", an empty last field still counts: "s=1&" gives "s" and "". The last field ends at
    // text.size(), which puts start one past it and ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string_view field = text.substr(start, end - start);
        names.emplace_back(field.substr(0, field.find('=')));
        start = end + 1;
    }
    return names;
}

int LinkDigit(const LinkContext &context) { return context.linkDigit ? context.linkDigit() : RandomLinkDigit(); }

// The QR bitmap of page + "?rsg=" + the scrambled text. The scrambled text is percent-encoded
// so a remark holding "#" or spaces cannot cut the link short; the table characters pass unchanged.
std::string WriteLinkImage(const LinkContext &context, QrImageWriter &writer, const std::string &page,
                           const std::string &text, std::string_view orderId) {
    if (!context.tables) {
        return {};
    }
    const std::string link = page + "?rsg=" + PercentEncode(LinkScramble(text, LinkDigit(context), *context.tables));
    const std::string path = context.programFolder + SafeFileStem(orderId) + ".bmp";
    std::error_code error;
    // A bitmap left by an earlier call would otherwise pass the exists test below after a failed
    // write. Invoice and points images of one order share this path within a folder, so the later
    // one replaces the earlier.
    std::filesystem::remove(path, error);
    writer.WriteQrImage(link, path, 6, 1, 8);
    return std::filesystem::exists(path, error) ? path : std::string();
}

}  // namespace

std::string Crc16Hex(std::string_view text) {
    std::uint16_t crc = 0;
    for (unsigned char c : text) {
        // The top byte of the running value, mixed with the next byte, picks the table entry. For
        // the single byte 0x01 that is entry 1, so the text is "1021"; empty text gives "00".
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ c) & 0xFF]);
    }
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X", crc);
    return buffer;
}

std::string UniqueSuffix(const LinkTables &tables) {
    unsigned char guid[16];
    if (!SystemRandomBytes(guid, sizeof guid)) {
        return {};
    }
    guid[6] = static_cast<unsigned char>((guid[6] & 0x0F) | 0x40);  // version 4
    guid[8] = static_cast<unsigned char>((guid[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string hex;
    char buffer[3];
    for (unsigned char b : guid) {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        hex += buffer;
    }
    // The CRC runs over the 32 upper-case hex characters, not over the 16 raw bytes. Its 16 bits
    // allow at most 65536 different suffixes.
    std::string crc = Crc16Hex(hex);
    // Lower case has to come before DigitNormalize, because the replacements distinguish case.
    for (char &c : crc) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    return DigitNormalize(crc, tables);
}

// A later pair also sees what earlier pairs inserted: "a" to "b" followed by "b" to "c" turns "a"
// into "c". The order of a list is therefore part of its meaning.
std::string ApplyReplacements(std::string text, const ReplacementList &list) {
    for (const auto &[find, replace] : list) {
        text = ReplaceAll(std::move(text), find, replace);
    }
    return text;
}

std::string DigitNormalize(std::string_view text, const LinkTables &tables) {
    return ApplyReplacements(std::string(text), tables.normalize);
}

std::string LinkScramble(std::string_view text, int digit, const LinkTables &tables) {
    return ApplyReplacements(std::string(text), TableFor(digit, tables));
}

std::optional<std::string> LinkUnscramble(std::string_view scrambled, const LinkTables &tables) {
    // One digit stands for each table: 1 for odd, 2 for even, 0 for zero.
    for (int digit : {1, 2, 0}) {
        const ReplacementList &table = TableFor(digit, tables);
        std::string text(scrambled);
        // The pairs are undone last to first, mirroring the order in which they were applied.
        for (auto it = table.rbegin(); it != table.rend(); ++it) {
            text = ReplaceAll(std::move(text), it->second, it->first);
        }
        // Scrambling again proves that this text leads to the input, not that it is the text that
        // was sent. With the pair "a" to "b", a sent "b" also reads back as "a".
        if (text.starts_with("s=") && text.find("&t=") != std::string::npos &&
            LinkScramble(text, digit, tables) == scrambled) {
            return text;
        }
    }
    return std::nullopt;
}

int RandomLinkDigit() {
    unsigned char b = 0;
    // 250 = 25 * 10: dropping the bytes above keeps every digit equally likely.
    do {
        // The caller cannot tell this 0 from a drawn one; the link then simply uses the zero
        // table.
        if (!SystemRandomBytes(&b, 1)) {
            return 0;
        }
    } while (b >= 250);
    return b % 10;
}

std::string InvoiceLinkParam(const LinkContext &context, std::string_view orderId, std::string_view amount,
                             std::string_view remark, std::string_view invoiceType) {
    if (!context.tables) return {};
    const std::string text =
        LinkHead(context, orderId, amount) + "&r=" + std::string(remark) + "&f=" + std::string(invoiceType);
    std::string scrambled = LinkScramble(text, LinkDigit(context), *context.tables);
    // The tables' own characters in a remark come back from the service as other characters,
    // "(" as "&" for one: a link that would read back with fields of its own is not sent.
    const std::optional<std::string> read = LinkUnscramble(scrambled, *context.tables);
    // Names and their order are compared, not the values. An empty read means that no table led
    // back to a link.
    if (!read || FieldNames(*read) != FieldNames(text)) return {};
    return scrambled;
}

std::string InvoiceQrImage(const LinkContext &context, QrImageWriter &writer, std::string_view orderId,
                           std::string_view amount, std::string_view invoiceType) {
    const std::string text = LinkHead(context, orderId, amount) + "&f=" + std::string(invoiceType);
    return WriteLinkImage(context, writer, context.invoicePage, text, orderId);
}

std::string PointsQrImage(const LinkContext &context, QrImageWriter &writer, std::string_view orderId,
                          std::string_view amount, std::string_view pointsRemark) {
    // Without a points page no link is built and no bitmap is touched.
    if (context.pointsPage.empty()) {
        return {};
    }
    const std::string text = LinkHead(context, orderId, amount) + "&n=" + std::string(pointsRemark);
    return WriteLinkImage(context, writer, context.pointsPage, text, orderId);
}

std::string SafeFileStem(std::string_view name) {
    std::string stem;
    stem.reserve(name.size());
    // Bytes from 0x80 up are kept, so UTF-8 names stay readable. Different ids can share a stem:
    // "a/b" and "a:b" both become "a_b".
    for (unsigned char c : name) {
        const bool unsafe = c < 0x20 || c == 0x7F || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) !=
                                                         std::string_view::npos;
        stem.push_back(unsafe ? '_' : static_cast<char>(c));
    }
    // Runs after the single characters: "../a" is ".._a" by now and becomes "___a".
    stem = ReplaceAll(std::move(stem), "..", "__");
    return stem.empty() || stem == "." ? std::string(1, '_') : stem;
}

}  // namespace tovan
