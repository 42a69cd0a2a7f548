/*
 * Turns the JSON array of a reply into one flat vector of cell texts, a row for each object in it.
 * insert_data and insert_dataTJ push the cells in column order and share amounts for the four
 * money columns. GridRows finds a cell by its position alone, so a record must push exactly as
 * many cells as the grid has columns, with an empty text where there is no value.
 */
#include "transactions/TransactionRows.h"

#include "request/Money.h"
#include "transactions/ReplyRecords.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace tovan {

namespace {

using Json = nlohmann::json;

// Empty text counts as no digits, so the callers may cut it up once this and the length have
// passed.
bool allDigits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// WeChat and cash replies carry fen, Alipay replies yuan, each as a number or a text holding one.
std::optional<long long> fen(const Json &record, const char *key) { return ReadFen(RecordText(record, key)); }
std::optional<long long> yuan(const Json &record, const char *key) { return ReadYuan(RecordText(record, key)); }

std::string shown(const std::optional<long long> &value) { return value ? ShortestYuan(*value) : std::string(); }

// Only the form is checked, not whether the day exists: 20240305 becomes 2024-03-05, and a text of
// another length or with other characters comes back unchanged.
std::string shownDate(const std::string &day) {
    if (day.size() != 8 || !allDigits(day)) return day;
    return day.substr(0, 4) + '-' + day.substr(4, 2) + '-' + day.substr(6, 2);
}

// The amount columns: WeChat and cash in fen; Alipay as delivered with the fee from the rate.
void amounts(std::vector<std::string> &cells, const Json &record, bool alipay, double rate) {
    if (!alipay) {
        const auto cash = fen(record, "cash_fee"), total = fen(record, "total_fee"), fee = fen(record, "sxf");
        // A value that cannot be read as fen is shown as delivered rather than dropped.
        cells.push_back(cash ? ShortestYuan(*cash) : RecordText(record, "cash_fee"));
        cells.push_back(total ? ShortestYuan(*total) : RecordText(record, "total_fee"));
        cells.push_back(fee ? ShortestYuan(*fee) : RecordText(record, "sxf"));
        // The received amount needs both values: a total of 10000 fen less a fee of 55 is 9945,
        // shown as 99.45.
        cells.push_back(total && fee ? ShortestYuan(*total - *fee) : std::string());
        return;
    }
    const auto cash = yuan(record, "cash_fee"), total = yuan(record, "total_fee");
    // The fee is rounded to whole fen, halves away from zero: 10000 fen at 0.0055 gives 55.
    const std::optional<long long> fee =
        total ? std::optional<long long>(std::llround(static_cast<double>(*total) * rate)) : std::nullopt;
    cells.push_back(RecordText(record, "cash_fee"));
    cells.push_back(RecordText(record, "total_fee"));
    cells.push_back(shown(fee));
    // The fee needs no check of its own, since it is set whenever the total is. Here cash_fee is
    // taken off as well: 10000 - 500 - 55 leaves 9445 fen.
    cells.push_back(total && cash ? ShortestYuan(*total - *cash - *fee) : std::string());
}

}  // namespace

std::string ShownTradeTime(std::string_view time) {
    if (time.size() != 14 || !allDigits(time)) return std::string(time);
    std::string out;
    out.reserve(19);
    out.append(time.substr(0, 4)).append(1, '-').append(time.substr(4, 2)).append(1, '-').append(time.substr(6, 2));
    out.append(1, ' ').append(time.substr(8, 2)).append(1, ':').append(time.substr(10, 2)).append(1, ':');
    out.append(time.substr(12, 2));
    return out;
}

std::optional<GridRows> insert_data(std::string_view reply, const ListRowRules &rules) {
    const auto records = RecordArray(reply);
    if (!records) return std::nullopt;
    GridRows rows;
    rows.columns = kListColumns;
    rows.cells.reserve(records->size() * kListColumns);
    long long index = 0;
    for (const Json &record : *records) {
        // Skipped before the index is counted up, so the numbers in the first column stay without
        // gaps and no partial row is pushed.
        if (!record.is_object()) continue;
        std::vector<std::string> &cells = rows.cells;
        cells.push_back(std::to_string(index++));
        std::string time = RecordText(record, "time_end");
        // Alipay times and the total row's caption pass as delivered; only the other times are
        // reshaped.
        cells.push_back(rules.alipay || contains(time, "总计") ? std::move(time) : ShownTradeTime(time));
        cells.push_back(RecordText(record, "out_trade_no"));
        cells.push_back(RecordText(record, "transaction_id"));
        const std::string state = RecordText(record, "rsta");
        cells.push_back(state);
        // Fills columns 5 to 8, which puts device_info in column 9 and the remark in column 10.
        amounts(cells, record, rules.alipay, rules.feeRate);
        cells.push_back(RecordText(record, "device_info"));
        std::string reason = RecordText(record, "reason");
        // The first that applies wins: the reason of a refund, the station from the settings, the
        // record's area. A refund without a reason falls through to the station.
        std::string remark = state == "退款" && !reason.empty() ? std::move(reason)
                             : !rules.station.empty()        ? rules.station
                                                             : RecordText(record, "area");
        if (!remark.empty()) rows.remarkShown = true;
        cells.push_back(std::move(remark));
    }
    return rows;
}

std::optional<GridRows> insert_dataTJ(std::string_view reply, const StatisticsRowRules &rules) {
    const auto records = RecordArray(reply);
    if (!records) return std::nullopt;
    GridRows rows;
    rows.columns = kStatisticsColumns;
    rows.cells.reserve(records->size() * kStatisticsColumns);
    long long index = 0;
    for (const Json &record : *records) {
        if (!record.is_object()) continue;
        std::vector<std::string> &cells = rows.cells;
        cells.push_back(std::to_string(index++));
        std::string time = RecordText(record, "time_end");
        cells.push_back(rules.alipay || contains(time, "合计") ? std::move(time) : shownDate(time));
        cells.push_back(rules.shopname);
        cells.push_back(rules.orderTypeCaption);
        cells.push_back(RecordText(record, "CNT"));
        // Five cells stand before these four, which makes the nine of kStatisticsColumns.
        amounts(cells, record, rules.alipay, rules.feeRate);
    }
    return rows;
}

}  // namespace tovan
