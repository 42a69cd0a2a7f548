/*
 * Builds a workbook under a temporary name and moves it over the target as the last step.
 * WriteWorkbook places the cells computed by HeaderCells, then the data rows beneath them, asking
 * the cancel hook along the way. HeaderCells and HeaderDepth split titles with the same Parts, so
 * merged cells end exactly where the data begins. The Workbook wrapper owns the library's book
 * until Close; a return before that frees it unwritten.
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

// n bars give n + 1 parts, empty ones included: "A||B" gives "A", "" and "B". An empty title gives
// one empty part, so parts[0] exists for every title.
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
    std::random_device random;
    for (;;) {
        std::filesystem::path candidate = target;
        candidate += ".part" + std::to_string(random() % 1000000);
        std::error_code error;
        // With an error_code a failed lookup returns false, so it ends the loop instead of
        // throwing.
        if (!std::filesystem::exists(candidate, error)) return candidate;
    }
}

class Workbook {
public:
    explicit Workbook(const std::filesystem::path &path) {
        lxw_workbook_options options{};
        // Constant-memory mode would demand cells in row order, but the header is written column
        // by column and returns to upper rows.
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
        // workbook_close frees the book even when it fails, so the pointer is cleared first to
        // keep the destructor from freeing it again.
        book_ = nullptr;
        return workbook_close(book);
    }

private:
    lxw_workbook *book_ = nullptr;
};

ExportOutcome Failure(const std::string &what) { return {ExportStatus::Failed, what}; }

}  // namespace

int HeaderDepth(const std::vector<ExportColumn> &columns) {
    int depth = 0;
    for (const ExportColumn &column : columns) depth = std::max(depth, static_cast<int>(Parts(column.title).size()));
    return depth;
}

// Titles "A", "G|x", "G|y|z" have depth 3. "A" covers rows 0 to 2 of column 0, "G" covers row 0 of
// columns 1 and 2, "x" covers rows 1 to 2 of column 1, and "y" and "z" take rows 1 and 2 of column
// 2.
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
            // A plain title "G" next to "G|x" does not join the group, since it has no part for
            // the lower rows.
            if (next.size() < 2 || next[0] != parts[0]) break;
            ++last;
        }
        cells.push_back({0, c, 0, last, parts[0], c});
        for (int g = c; g <= last; ++g) {
            const std::vector<std::string> own = Parts(columns[g].title);
            for (int level = 1; level < static_cast<int>(own.size()); ++level) {
                // Only a column's last part stretches down to the header's bottom, so shorter
                // titles leave no gap above the data.
                const bool lowest = level + 1 == static_cast<int>(own.size());
                cells.push_back({level, g, lowest ? depth - 1 : level, g, own[level], g});
            }
        }
        c = last + 1;
    }
    return cells;
}

// Chinese characters take two bytes in GBK, so five of them still fit and a sixth brings the
// fallback.
std::string SheetName(const std::string &title) { return Utf8ToGbk(title).size() > 10 ? "报表" : title; }

ExportOutcome WriteWorkbook(const std::string &path, const std::string &title, const std::vector<ExportColumn> &columns,
                            const GridCellStore &cells, const ExportHooks &hooks) {
    const std::filesystem::path target(path);
    const std::filesystem::path part = PartFileFor(target);
    const auto dropPart = [&part] {
        std::error_code error;
        std::filesystem::remove(part, error);
    };

    Workbook book(part);
    if (!book.get()) return Failure("无法创建文件 " + path);
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), SheetName(title).c_str());
    if (!sheet) {
        return Failure("工作表名称无效：" + title);
    }

    // One header format per title colour: centred, in that colour.
    std::map<std::uint32_t, lxw_format *> headerFormats;
    // Formats belong to the book and are freed with it; the map only avoids adding a duplicate for
    // every cell of the same colour.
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
        // A group's head and its first column's parts share firstCol, so the hook is asked once
        // per column rather than once per cell.
        if (cell.firstCol != walkedColumn) {
            walkedColumn = cell.firstCol;
            if (hooks.cancelled && hooks.cancelled()) {
                return {ExportStatus::Cancelled, {}};
            }
        }
        lxw_format *format = headerFormat(columns[static_cast<size_t>(cell.colorColumn)].titleColor);
        // The library refuses to merge a single cell, so a rectangle of one cell is written as a
        // plain string.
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
    // Row 0 of the store is not data, hence the minus one; the max keeps an empty store from
    // giving a negative count.
    const int rows = std::max(cells.RowCount() - 1, 0);
    const int columnCount = std::min(cells.ColCount(), static_cast<int>(columns.size()));
    std::string buffer;
    lxw_error error = LXW_NO_ERROR;
    for (int k = 1; k <= rows && error == LXW_NO_ERROR; ++k) {
        if (hooks.showProgress) hooks.showProgress(k, rows);
        if (hooks.cancelled && hooks.cancelled()) {
            return {ExportStatus::Cancelled, {}};
        }
        // With a header depth of 3, data row 1 lands on sheet row 3, directly below header rows 0
        // to 2.
        const auto sheetRow = static_cast<lxw_row_t>(depth + k - 1);
        cells.ForEachCell(k, [&](int col, std::string_view value) {
            // The first error sticks: the rest of the row is skipped, and the loop condition then
            // ends the export.
            if (col >= columnCount || error != LXW_NO_ERROR) return;
            // A string_view need not end in a null byte, which the library requires; the shared
            // buffer reuses its storage between cells.
            buffer.assign(value);
            error = worksheet_write_string(sheet, sheetRow, static_cast<lxw_col_t>(col), buffer.c_str(), text);
        });
    }
    if (error != LXW_NO_ERROR) {
        return Failure(std::string("数据无法写入：") + lxw_strerror(error));
    }

    // The file must be completely written and closed before the rename. From here on the part file
    // may exist, so both failure paths remove it.
    if (book.Close() != LXW_NO_ERROR) {
        dropPart();
        return Failure("无法写入文件 " + path);
    }
    std::error_code renameError;
    std::filesystem::rename(part, target, renameError);
    if (renameError) {
        dropPart();
        return Failure("无法写入文件 " + path);
    }
    return {ExportStatus::Written, {}};
}

}  // namespace tovan
