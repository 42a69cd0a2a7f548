/*
 * Turns column titles and stored cell texts into a workbook, written under a temporary name beside
 * the target and renamed over it as the last step. WriteWorkbook drives the work: titles become
 * header rectangles, the header depth fixes the first data row, and the optional figures go to the
 * right of the grid with their charts. Content is gathered in memory until the workbook is closed.
 * Library errors travel up as lxw_error and end in a Failed outcome with a readable text, while
 * cancellation is polled through the hooks.
 */
#include "session/utilities/WorkbookExport.h"

#include <xlsxwriter.h>

#include <filesystem>
#include <map>
#include <random>
#include <string_view>

#include "request/TextCodec.h"

namespace tovan {

namespace {

// Yields at least one part, which lets callers read parts[0] unchecked: an empty title gives one
// empty part, and "a|" gives "a" and an empty one.
std::vector<std::string> Parts(const std::string &title) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t bar; (bar = title.find('|', from)) != std::string::npos; from = bar + 1) {
        parts.push_back(title.substr(from, bar - from));
    }
    parts.push_back(title.substr(from));
    return parts;
}

// A name beside the target, so the finished file is moved into place in one step.
std::filesystem::path PartFileFor(const std::filesystem::path &target) {
    // When the existence test itself fails, exists returns false and the candidate is taken, so an
    // unreachable folder shows up later as a write error.
    std::random_device random;
    for (;;) {
        std::filesystem::path candidate = target;
        candidate += ".part" + std::to_string(random() % 1000000);
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) return candidate;
    }
}

class Workbook {
public:
    explicit Workbook(const std::filesystem::path &path) {
        lxw_workbook_options options{};
        // Rows have to stay in memory: the figures go back to row 0 after the data rows, and
        // constant-memory mode would drop writes to rows already passed.
        options.constant_memory = LXW_FALSE;
        book_ = workbook_new_opt(path.string().c_str(), &options);
    }
    // An export that stops keeps nothing: the workbook is dropped without being written.
    ~Workbook() {
        if (book_) lxw_workbook_free(book_);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *get() const { return book_; }
    lxw_error Close() {
        lxw_workbook *book = book_;
        // workbook_close frees the workbook whether or not it succeeds, so the pointer is cleared
        // first to keep the destructor from freeing it again.
        book_ = nullptr;
        return workbook_close(book);
    }

private:
    lxw_workbook *book_ = nullptr;
};

ExportOutcome Failure(const std::string &what) { return {ExportStatus::Failed, what}; }

std::string Utf8(const QString &text) { return text.toStdString(); }

// A chart of one series of the block: column `valueCol` against the time column.
lxw_chart *SeriesChart(lxw_workbook *book, std::uint8_t type, const std::string &sheet, int timeCol, int valueCol,
                       int bars, const std::string &title) {
    lxw_chart *chart = workbook_add_chart(book, type);
    if (!chart) return nullptr;
    lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
    const auto last = static_cast<lxw_row_t>(bars);
    chart_series_set_categories(series, sheet.c_str(), 1, static_cast<lxw_col_t>(timeCol), last,
                                static_cast<lxw_col_t>(timeCol));
    chart_series_set_values(series, sheet.c_str(), 1, static_cast<lxw_col_t>(valueCol), last,
                            static_cast<lxw_col_t>(valueCol));
    chart_series_set_name_range(series, sheet.c_str(), 0, static_cast<lxw_col_t>(valueCol));
    if (type == LXW_CHART_LINE) chart_series_set_marker_type(series, LXW_CHART_MARKER_CIRCLE);
    chart_title_set_name(chart, title.c_str());
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    chart_axis_set_name(chart->y_axis, title.c_str());
    return chart;
}

// The block of figures and its charts, the amounts' chart above the counts' one.
lxw_error WriteFigures(lxw_workbook *book, lxw_worksheet *sheet, const std::string &sheetName, int gridColumns,
                       const StatisticsFigures &figures) {
    const FigureBlock block = FigureBlockFor(gridColumns, figures);
    lxw_format *yuan = workbook_add_format(book);
    format_set_num_format(yuan, "0.00");
    lxw_format *heading = workbook_add_format(book);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_bold(heading);
    lxw_error error = LXW_NO_ERROR;
    const auto col = [&](int offset) { return static_cast<lxw_col_t>(block.firstCol + offset); };
    for (size_t t = 0; t < block.titles.size() && !error; ++t)
        error = worksheet_write_string(sheet, 0, col(static_cast<int>(t)), block.titles[t].c_str(), heading);
    // Offset of the count column within the block: time, amount, count give 2; without amounts the
    // count moves up to 1.
    const int countOffset = figures.hasAmount ? 2 : 1;
    for (size_t b = 0; b < figures.bars.size() && !error; ++b) {
        const FigureBar &bar = figures.bars[b];
        const auto row = static_cast<lxw_row_t>(b + 1);
        error = worksheet_write_string(sheet, row, col(0), Utf8(bar.label).c_str(), nullptr);
        if (!error && figures.hasAmount)
            error = worksheet_write_number(sheet, row, col(1), static_cast<double>(bar.amountFen) / 100.0, yuan);
        if (!error) error = worksheet_write_number(sheet, row, col(countOffset), static_cast<double>(bar.count), nullptr);
    }
    if (error) return error;
    worksheet_set_column(sheet, col(0), col(0), 12, nullptr);

    const int bars = static_cast<int>(figures.bars.size());
    const std::string description = Utf8(FiguresDescription(figures));
    lxw_chart_options place{};
    place.x_scale = 1.6;
    place.y_scale = 1.1;
    place.description = const_cast<char *>(description.c_str());
    // One free column separates block and charts: with firstCol 6 and three titles, columns 6 to 8
    // are filled and the charts start at 10.
    const auto chartCol = col(static_cast<int>(block.titles.size()) + 1);
    // A default chart is 288 pixels high, so scale 1.1 makes about 317, just under 16 default rows
    // of 20 pixels; the second chart clears the first.
    constexpr lxw_row_t kRowsPerChart = 17;
    lxw_row_t at = 0;
    if (figures.hasAmount) {
        lxw_chart *amounts = SeriesChart(book, LXW_CHART_COLUMN, sheetName, block.firstCol, block.firstCol + 1, bars,
                                         block.titles[1]);
        if (!amounts) return LXW_ERROR_MEMORY_MALLOC_FAILED;
        error = worksheet_insert_chart_opt(sheet, at, chartCol, amounts, &place);
        at += kRowsPerChart;
    }
    if (error) return error;
    lxw_chart *counts = SeriesChart(book, LXW_CHART_LINE, sheetName, block.firstCol, block.firstCol + countOffset, bars,
                                    block.titles[static_cast<size_t>(countOffset)]);
    if (!counts) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    return worksheet_insert_chart_opt(sheet, at, chartCol, counts, &place);
}

}  // namespace

int HeaderDepth(const std::vector<ExportColumn> &columns) {
    int depth = 0;
    for (const ExportColumn &column : columns) depth = std::max(depth, static_cast<int>(Parts(column.title).size()));
    return depth;
}

// Example: "A", "G|x" and "G|y|z" give depth 3. "A" covers rows 0 to 2 of column 0, "G" row 0 of
// columns 1 and 2, "x" rows 1 to 2 of column 1, "y" row 1 and "z" row 2 of column 2. Cells come
// out in order of their first column, on which WriteWorkbook's cancel check relies.
std::vector<HeaderCell> HeaderCells(const std::vector<ExportColumn> &columns) {
    const int depth = HeaderDepth(columns);
    const int count = static_cast<int>(columns.size());
    std::vector<HeaderCell> cells;
    for (int c = 0; c < count;) {
        const std::vector<std::string> parts = Parts(columns[c].title);
        if (parts.size() == 1) {
            cells.push_back({0, c, depth - 1, c, parts[0], c});
            ++c;
            continue;
        }
        int last = c;
        while (last + 1 < count) {
            const std::vector<std::string> next = Parts(columns[last + 1].title);
            // A plain title never joins a group, even when its text equals the group's first part.
            if (next.size() < 2 || next[0] != parts[0]) break;
            ++last;
        }
        cells.push_back({0, c, 0, last, parts[0], c});
        // Only the first part is shared across columns: "G|x|1" and "G|x|2" each get an "x" cell
        // of their own.
        for (int g = c; g <= last; ++g) {
            const std::vector<std::string> own = Parts(columns[g].title);
            for (int level = 1; level < static_cast<int>(own.size()); ++level) {
                const bool lowest = level + 1 == static_cast<int>(own.size());
                cells.push_back({level, g, lowest ? depth - 1 : level, g, own[level], g});
            }
        }
        c = last + 1;
    }
    return cells;
}

FigureBlock FigureBlockFor(int gridColumns, const StatisticsFigures &figures) {
    FigureBlock block;
    block.firstCol = gridColumns + 1;
    block.titles.push_back("时间");
    if (figures.hasAmount) block.titles.push_back(Utf8(figures.amountTitle + QStringLiteral("(") + kYuan + QStringLiteral(")")));
    block.titles.push_back(Utf8(kCountTitle));
    return block;
}

// A Chinese character takes two bytes in GBK, so five of them (10 bytes) pass and six (12) are
// replaced.
std::string SheetName(const std::string &title) { return Utf8ToGbk(title).size() > 10 ? "报表" : title; }

ExportOutcome WriteWorkbook(const std::string &path, const std::string &title, const std::vector<ExportColumn> &columns,
                            const GridCellStore &cells, const ExportHooks &hooks, const StatisticsFigures *figures) {
    const std::filesystem::path target(path);
    const std::filesystem::path part = PartFileFor(target);
    // Needed only once Close has run, since the library creates the file there; earlier returns
    // have nothing to remove. The error code keeps a failed removal from throwing.
    const auto dropPart = [&part] {
        std::error_code error;
        std::filesystem::remove(part, error);
    };

    Workbook book(part);
    if (!book.get()) return Failure("无法创建文件 " + path);
    const std::string sheetName = SheetName(title);
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), sheetName.c_str());
    // The library returns null for a name it rejects, such as one with a slash or square brackets,
    // which the length check lets through.
    if (!sheet) {
        return Failure("工作表名称无效：" + title);
    }

    // One header format per title colour: centred, in that colour.
    std::map<std::uint32_t, lxw_format *> headerFormats;
    const auto headerFormat = [&](std::uint32_t color) {
        auto found = headerFormats.find(color);
        if (found != headerFormats.end()) return found->second;
        lxw_format *format = workbook_add_format(book.get());
        format_set_align(format, LXW_ALIGN_CENTER);
        format_set_font_color(format, color & 0xFFFFFF);
        return headerFormats.emplace(color, format).first->second;
    };

    const int depth = HeaderDepth(columns);
    int walkedColumn = -1;
    for (const HeaderCell &cell : HeaderCells(columns)) {
        // The hook is asked once per sheet column, not per cell: a group's cell and its first
        // column's parts share one check.
        if (cell.firstCol != walkedColumn) {
            walkedColumn = cell.firstCol;
            if (hooks.cancelled && hooks.cancelled()) {
                return {ExportStatus::Cancelled, {}};
            }
        }
        lxw_format *format = headerFormat(columns[static_cast<size_t>(cell.colorColumn)].titleColor);
        // worksheet_merge_range refuses a range of a single cell, so those are written directly.
        const lxw_error error =
            cell.firstRow == cell.lastRow && cell.firstCol == cell.lastCol
                ? worksheet_write_string(sheet, static_cast<lxw_row_t>(cell.firstRow),
                                         static_cast<lxw_col_t>(cell.firstCol), cell.text.c_str(), format)
                : worksheet_merge_range(sheet, static_cast<lxw_row_t>(cell.firstRow),
                                        static_cast<lxw_col_t>(cell.firstCol), static_cast<lxw_row_t>(cell.lastRow),
                                        static_cast<lxw_col_t>(cell.lastCol), cell.text.c_str(), format);
        if (error != LXW_NO_ERROR) {
            return Failure(std::string("表头无法写入：") + lxw_strerror(error));
        }
    }

    lxw_format *text = workbook_add_format(book.get());
    format_set_num_format(text, "@");
    // Row 0 of the store is not data, so four stored rows give three; an empty store gives 0
    // rather than -1.
    const int rows = std::max(cells.RowCount() - 1, 0);
    const int columnCount = std::min(cells.ColCount(), static_cast<int>(columns.size()));
    std::string buffer;
    lxw_error error = LXW_NO_ERROR;
    for (int k = 1; k <= rows && error == LXW_NO_ERROR; ++k) {
        // Progress comes before the cancel check because ExportGrid's cancel hook paints the panel
        // from the row stored here.
        if (hooks.showProgress) hooks.showProgress(k, rows);
        if (hooks.cancelled && hooks.cancelled()) {
            return {ExportStatus::Cancelled, {}};
        }
        // With two header rows the first data row (k = 1) lands on sheet row 2, right below them.
        const auto sheetRow = static_cast<lxw_row_t>(depth + k - 1);
        cells.ForEachCell(k, [&](int col, std::string_view value) {
            // The callback cannot end the walk, so after a failure it passes over the remaining
            // cells and keeps the first error.
            if (col >= columnCount || error != LXW_NO_ERROR) return;
            buffer.assign(value);
            error = worksheet_write_string(sheet, sheetRow, static_cast<lxw_col_t>(col), buffer.c_str(), text);
        });
    }
    if (error != LXW_NO_ERROR) {
        return Failure(std::string("数据无法写入：") + lxw_strerror(error));
    }
    if (figures && !figures->Empty()) {
        error = WriteFigures(book.get(), sheet, sheetName, columnCount, *figures);
        if (error != LXW_NO_ERROR) return Failure(std::string("图表无法写入：") + lxw_strerror(error));
    }

    // The file is written here, under the temporary name; the message names the requested path
    // instead.
    if (book.Close() != LXW_NO_ERROR) {
        dropPart();
        return Failure("无法写入文件 " + path);
    }
    std::error_code renameError;
    // Both names are in the same folder, so the rename replaces an existing target without
    // copying; until then the old file is untouched.
    std::filesystem::rename(part, target, renameError);
    if (renameError) {
        dropPart();
        return Failure("无法写入文件 " + path);
    }
    return {ExportStatus::Written, {}};
}

}  // namespace tovan
