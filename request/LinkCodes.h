#pragma once
// Small text generators beside the signed requests: the CRC-16 text, the unique suffix of
// order numbers and the scrambled link parameter `rsg` of the invoice and points QR codes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovan {

using ReplacementList = std::vector<std::pair<std::string, std::string>>;

// The substitution tables shared with the invoice service (deployment settings).
struct LinkTables {
    ReplacementList odd;        // link digit 1, 3, 5, 7, 9
    ReplacementList even;       // link digit 2, 4, 6, 8
    ReplacementList zero;       // link digit 0
    ReplacementList normalize;  // turns the tables' replacement letters back into digits
};

// CRC-16/XMODEM of the bytes as upper-case hex, at least two digits ("31C3" for "123456789").
std::string Crc16Hex(std::string_view text);

// 2 to 4 characters of digits and hex letters from a fresh random GUID; empty when no GUID
// could be made.
std::string UniqueSuffix(const LinkTables &tables);

// Applies every pair of `list` in order, each replacing all occurrences.
std::string ApplyReplacements(std::string text, const ReplacementList &list);

std::string DigitNormalize(std::string_view text, const LinkTables &tables);
std::string LinkScramble(std::string_view text, int digit, const LinkTables &tables);

// The service's side: undoes LinkScramble. The digit is not transmitted, so every table is
// tried; the first whose result has the link's shape ("s=...&t=...") wins.
std::optional<std::string> LinkUnscramble(std::string_view scrambled, const LinkTables &tables);

// A random decimal digit from the OS random source.
int RandomLinkDigit();

// Writes the QR symbol of `text` as a bitmap; true when the file was written. The terminal
// plugs its QR writer in here.
class QrImageWriter {
public:
    virtual ~QrImageWriter() = default;
    virtual bool WriteQrImage(const std::string &text, const std::string &path, int moduleSetting,
                              int marginSetting, int levelSetting) = 0;
};

// What the link texts need from the session and settings.
struct LinkContext {
    const LinkTables *tables = nullptr;
    std::string companyId;
    std::string shopId;
    std::string invoiceQrDays;     // validity in days; not a whole number counts as 0
    std::string invoicePage;       // ends "gotoFP.php"
    std::string pointsPage;        // empty when points QR codes are off
    std::string programFolder;     // where the QR bitmaps go, ends with "/"
    // The date `days` after today in the workstation's short date format; empty means
    // "yyyy/M/d" of the local calendar.
    std::function<std::string(int days)> dateAfterDays;
    // Draws the link digit; empty means RandomLinkDigit(). Tests inject it.
    std::function<int()> linkDigit;
};

// The scrambled registration text `rsg`; empty without tables, or when the service would read it
// back with other fields than were sent (a remark holding the tables' stand-ins for "&" or "=").
std::string InvoiceLinkParam(const LinkContext &context, std::string_view orderId, std::string_view amount,
                             std::string_view remark, std::string_view invoiceType);

// Path of the written bitmap (program folder + sanitised order id + ".bmp"), or empty.
std::string InvoiceQrImage(const LinkContext &context, QrImageWriter &writer, std::string_view orderId,
                           std::string_view amount, std::string_view invoiceType);
std::string PointsQrImage(const LinkContext &context, QrImageWriter &writer, std::string_view orderId,
                          std::string_view amount, std::string_view pointsRemark);

// An order id as a file name: path separators, ".." and control characters cannot leave the folder.
std::string SafeFileStem(std::string_view name);

}  // namespace tovan
