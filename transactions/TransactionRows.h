#pragma once
// The rows of the transactions grids, written from the list and statistics replies: times in
// their shown form, fen as yuan in the shortest decimal form, the Alipay fee from the session's
// rate, and the remark column's station, area or refund reason.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovan {

inline constexpr int kListColumns = 11;
inline constexpr int kStatisticsColumns = 9;
// A reply this short holds no records.
inline constexpr int kShortestReply = 11;

// The data rows of a grid, row after row, `columns` cells each.
struct GridRows {
    int columns = 0;
    std::vector<std::string> cells;
    // Some row has a remark (column 10 of the list).
    bool remarkShown = false;

    int Rows() const { return columns ? static_cast<int>(cells.size()) / columns : 0; }
    const std::string &Cell(int col, int row) const { return cells[static_cast<size_t>(row * columns + col)]; }
};

struct ListRowRules {
    bool alipay = false;
    double feeRate = 0.0055;     // of the session
    std::string station;         // setup.ini 站点信息
};

struct StatisticsRowRules {
    bool alipay = false;
    double feeRate = 0.0055;
    std::string shopname;
    std::string orderTypeCaption;   // 全部, 消费 or 退款
};

// Nothing when the text from its first "[" on is not a JSON array.
std::optional<GridRows> insert_data(std::string_view reply, const ListRowRules &rules);
std::optional<GridRows> insert_dataTJ(std::string_view reply, const StatisticsRowRules &rules);

// "YYYYMMDDhhmmss" as "YYYY-MM-DD hh:mm:ss"; anything else as it is.
std::string ShownTradeTime(std::string_view time);

}  // namespace tovan
