#pragma once
// Writes a grid's titles and texts as a spreadsheet workbook (.xlsx) with libxlsxwriter: one
// sheet, header rows from the "|" parts of the titles with merged cells, data rows as text
// cells. No widgets here; the grid's window side feeds it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid/GridCellStore.h"
#include "grid/StatisticsFigures.h"

namespace tovan {

struct ExportColumn {
    std::string title;            // UTF-8; "|" separates the header rows
    std::uint32_t titleColor = 0;  // 0xRRGGBB of the title font
};

// One header cell: its text and the sheet rectangle it covers (rows and columns from 0).
struct HeaderCell {
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = 0;
    int lastCol = 0;
    std::string text;
    int colorColumn = 0;  // the grid column whose title colour the cell takes
    bool operator==(const HeaderCell &) const = default;
};

// The largest number of "|" parts of any title (1 for plain titles, 0 without columns).
int HeaderDepth(const std::vector<ExportColumn> &columns);

// A plain title fills its column from row 1 down to the last header row. Consecutive titles
// with the same first part before "|" form a group: the first part once across the group in
// row 1, each column's further parts in the rows below, the last part merged down.
std::vector<HeaderCell> HeaderCells(const std::vector<ExportColumn> &columns);

// The sheet name: a title longer than 10 bytes in the workstation's code page becomes "报表".
std::string SheetName(const std::string &title);

struct ExportHooks {
    // Before each data row k of n: the progress text is "正在导出数据：k/n".
    std::function<void(int row, int rows)> showProgress;
    // Checked between header columns and before each data row; true stops the export.
    std::function<bool()> cancelled;
};

enum class ExportStatus { Written, Cancelled, Failed };

struct ExportOutcome {
    ExportStatus status = ExportStatus::Failed;
    std::string error;  // for Failed, in the cashier's words
};

// Where the chart's figures go beside the data: a gap column after the grid's columns, then
// the time, amount and count columns (the amount one only when the figures have amounts),
// their titles in row 1 and one row per bar below, as numbers a spreadsheet can draw.
struct FigureBlock {
    int firstCol = 0;
    std::vector<std::string> titles;
};
FigureBlock FigureBlockFor(int gridColumns, const StatisticsFigures &figures);

// Data rows are rows 1 to RowCount - 1 of `cells`; sheet column c holds grid column c. With
// figures that are not empty, their block and native charts of them (the amounts as columns,
// the counts as a line) go beside the rows; the data cells stay as they are. The file appears
// only when the whole workbook was written; an existing file is replaced then.
ExportOutcome WriteWorkbook(const std::string &path, const std::string &title, const std::vector<ExportColumn> &columns,
                            const GridCellStore &cells, const ExportHooks &hooks,
                            const StatisticsFigures *figures = nullptr);

}  // namespace tovan
