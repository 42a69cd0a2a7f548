#pragma once
// The rows of the invoice grids, written from the list (kind 10) and search (kind 11) replies:
// the state texts of each grid, the payment kind shown, the print time in its shown form and
// the shop name from the login's shop list.
#include <optional>
#include <string>
#include <string_view>

#include "transactions/TransactionRows.h"

namespace tovan::invoices {

enum class InvoiceGrid { List, Search };

inline constexpr int kInvoiceListColumns = 9;
inline constexpr int kInvoiceSearchColumns = 10;

// What a grid shows for a state code: the 类型 text and, when the state replaces it, the
// 开票时间 text (otherwise `time_end` stays).
struct StateTexts {
    std::string type;
    std::optional<std::string> time;
};
// The list grid knows "3", "5", "-3", "-1" and "4" (other codes: empty 类型, `time_end` kept);
// the search grid knows every state.
StateTexts StateFor(InvoiceGrid grid, std::string_view rsta);

// "现付" for the two cash names, the payment kind as received otherwise.
std::string PaymentKindShown(std::string_view fkfs);

// `area` with every "S" removed, looked up in the shop list (a JSON object from shop id to
// name); `area` itself when the list is empty, not an object or does not name the shop.
std::string ShopShown(std::string_view area, std::string_view shoplist);

// Nothing when the text from its first "[" on (a byte-order mark before the "[" dropped) is not
// a JSON array. Every member is read as text; 序号 counts from 0.
std::optional<GridRows> ListRows(std::string_view reply);
std::optional<GridRows> SearchRows(std::string_view reply, std::string_view shoplist);

}  // namespace tovan::invoices
