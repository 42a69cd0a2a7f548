/*
 * Turns a service reply into the flat, row-by-row cell texts of one of two grids. Each record goes
 * through StateFor, whose time text, when it has one, displaces the record's own `time_end`; the
 * other cells are read from the record by member name and appended in column order. The number of
 * texts in each row's braces must equal the grid's column constant, because the cells carry no row
 * marks of their own. A reply that RecordArray does not accept gives no grid at all.
 */
#include "invoices/management/InvoiceRows.h"

#include <nlohmann/json.hpp>

#include "request/JsonLimits.h"
#include "transactions/ReplyRecords.h"

namespace tovan::invoices {

namespace {

using Json = nlohmann::json;

// Stands in for an array member that is not an object, so such a member still takes a numbered row
// and the rows after it keep their place. Being a const Json like the members, it can be bound by
// reference without a copy.
const Json kNoRecord = Json::object();

// `area` without its "S"s looked up in the shop names (a JSON object from shop id to name).
std::string shopIn(std::string_view area, const Json &shops) {
    if (!shops.is_object()) return std::string(area);
    std::string id;
    // "S12S3" is looked up as "123"; when that id is missing or its name is not a string, the
    // untouched "S12S3" is returned.
    for (const char c : area)
        if (c != 'S') id += c;
    const auto it = shops.find(id);
    if (it == shops.end() || !it->is_string()) return std::string(area);
    return it->get<std::string>();
}

// The login's shop list, read once for all the rows of a reply.
Json shopNames(std::string_view shoplist) {
    // An empty list becomes JSON null, which shopIn answers with the unchanged area.
    return shoplist.empty() ? Json() : ParseOutsideJson<Json>(shoplist);
}

}  // namespace

// The codes tested above the List line read the same in both grids; those below it are told apart
// in the search grid alone. "0" gives an empty type and keeps `time_end` in the list, but 待提交 and
// 已扫码未提交 in the search. An unknown or empty code in the search grid ends at the last line.
StateTexts StateFor(InvoiceGrid grid, std::string_view rsta) {
    if (rsta == "3") return {"蓝票", std::nullopt};
    if (rsta == "5") return {"失败", std::nullopt};
    if (rsta == "4") return {"已红冲", std::nullopt};
    if (rsta == "-3") return {"已作废", "已作废"};
    if (rsta == "-1") return {"未开票", "已打票未扫码"};
    if (grid == InvoiceGrid::List) return {"", std::nullopt};
    if (rsta == "-2") return {"未打票", "已支付未打票"};
    if (rsta == "0") return {"待提交", "已扫码未提交"};
    if (rsta == "1") return {"待开票", "已扫码待开票"};
    return {"未开票", "已打票待开票"};
}

std::string PaymentKindShown(std::string_view fkfs) {
    if (fkfs == "现金" || fkfs == "现金收款") return "现付";
    return std::string(fkfs);
}

// Parses the shop list on each call; a loop over records should parse it once and call shopIn, as
// SearchRows does.
std::string ShopShown(std::string_view area, std::string_view shoplist) { return shopIn(area, shopNames(shoplist)); }

std::optional<GridRows> ListRows(std::string_view reply) {
    const auto records = RecordArray(reply);
    if (!records) return std::nullopt;
    GridRows rows;
    rows.columns = kInvoiceListColumns;
    int index = 0;
    for (const Json &r : *records) {
        const Json &record = r.is_object() ? r : kNoRecord;
        const StateTexts state = StateFor(InvoiceGrid::List, RecordText(record, "rsta"));
        // Braced elements are evaluated left to right and are const, so each is copied into `cell`
        // before it can be moved into the grid.
        for (std::string cell : {std::to_string(index++), state.time.value_or(RecordText(record, "time_end")),
                                 RecordText(record, "ddh"), RecordText(record, "total_fee"), RecordText(record, "cash_fee"),
                                 RecordText(record, "sxf"), PaymentKindShown(RecordText(record, "fkfs")), state.type,
                                 RecordText(record, "area")})
            rows.cells.push_back(std::move(cell));
    }
    return rows;
}

std::optional<GridRows> SearchRows(std::string_view reply, std::string_view shoplist) {
    const auto records = RecordArray(reply);
    if (!records) return std::nullopt;
    GridRows rows;
    rows.columns = kInvoiceSearchColumns;
    const Json shops = shopNames(shoplist);
    int index = 0;
    for (const Json &r : *records) {
        const Json &record = r.is_object() ? r : kNoRecord;
        const StateTexts state = StateFor(InvoiceGrid::Search, RecordText(record, "rsta"));
        for (std::string cell : {std::to_string(index++), RecordText(record, "ddh"), ShownTradeTime(RecordText(record, "dpsj")),
                                 state.time.value_or(RecordText(record, "time_end")), RecordText(record, "total_fee"),
                                 RecordText(record, "cash_fee"), RecordText(record, "sxf"), PaymentKindShown(RecordText(record, "fkfs")),
                                 state.type, shopIn(RecordText(record, "area"), shops)})
            rows.cells.push_back(std::move(cell));
    }
    return rows;
}

}  // namespace tovan::invoices
