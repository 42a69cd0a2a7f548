#include "invoices/management/InvoiceRows.h"

#include <nlohmann/json.hpp>

namespace tovan::invoices {

namespace {

using Json = nlohmann::json;

// Every member as text: strings as they are, numbers and other values in their JSON form.
std::string text(const Json &record, const char *key) {
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::optional<Json> parseArray(std::string_view reply) {
    const size_t open = reply.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    Json parsed = Json::parse(reply.substr(open), nullptr, false);
    if (!parsed.is_array()) return std::nullopt;
    return parsed;
}

}  // namespace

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

std::string PrintTimeShown(std::string_view dpsj) {
    if (dpsj.find(':') != std::string_view::npos || dpsj.size() != 14) return std::string(dpsj);
    for (const char c : dpsj)
        if (c < '0' || c > '9') return std::string(dpsj);
    const auto part = [dpsj](size_t at, size_t n) { return std::string(dpsj.substr(at, n)); };
    return part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2) + " " + part(8, 2) + ":" + part(10, 2) + ":" + part(12, 2);
}

std::string ShopShown(std::string_view area, std::string_view shoplist) {
    if (shoplist.empty()) return std::string(area);
    const Json shops = Json::parse(shoplist, nullptr, false);
    if (!shops.is_object()) return std::string(area);
    std::string id;
    for (const char c : area)
        if (c != 'S') id += c;
    const auto it = shops.find(id);
    if (it == shops.end() || !it->is_string()) return std::string(area);
    return it->get<std::string>();
}

std::optional<GridRows> ListRows(std::string_view reply) {
    const auto records = parseArray(reply);
    if (!records) return std::nullopt;
    GridRows rows;
    rows.columns = kInvoiceListColumns;
    int index = 0;
    for (const Json &r : *records) {
        const Json record = r.is_object() ? r : Json::object();
        const StateTexts state = StateFor(InvoiceGrid::List, text(record, "rsta"));
        for (std::string cell : {std::to_string(index++), state.time.value_or(text(record, "time_end")),
                                 text(record, "ddh"), text(record, "total_fee"), text(record, "cash_fee"),
                                 text(record, "sxf"), PaymentKindShown(text(record, "fkfs")), state.type,
                                 text(record, "area")})
            rows.cells.push_back(std::move(cell));
    }
    return rows;
}

std::optional<GridRows> SearchRows(std::string_view reply, std::string_view shoplist) {
    const auto records = parseArray(reply);
    if (!records) return std::nullopt;
    GridRows rows;
    rows.columns = kInvoiceSearchColumns;
    int index = 0;
    for (const Json &r : *records) {
        const Json record = r.is_object() ? r : Json::object();
        const StateTexts state = StateFor(InvoiceGrid::Search, text(record, "rsta"));
        for (std::string cell : {std::to_string(index++), text(record, "ddh"), PrintTimeShown(text(record, "dpsj")),
                                 state.time.value_or(text(record, "time_end")), text(record, "total_fee"),
                                 text(record, "cash_fee"), text(record, "sxf"), PaymentKindShown(text(record, "fkfs")),
                                 state.type, ShopShown(text(record, "area"), shoplist)})
            rows.cells.push_back(std::move(cell));
    }
    return rows;
}

}  // namespace tovan::invoices
