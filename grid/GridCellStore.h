#pragma once
// The texts of a grid, kept compactly: one byte string per row holding each cell as a
// length prefix and its UTF-8 bytes. A list of 100 000 rows costs little more than its text,
// with no object per cell.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovan {

class GridCellStore {
public:
    GridCellStore(int colCount, int rowCount);

    int ColCount() const { return colCount_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }

    // Lowering a count drops the texts of the removed rows or columns.
    void SetColCount(int count);
    void SetRowCount(int count);

    // Empty for cells outside the grid.
    std::string_view Cell(int col, int row) const;
    // Cells outside the grid are ignored.
    void SetCell(int col, int row, std::string_view text);
    void ClearTexts();

    // Calls f(col, text) for every column of the row, left to right.
    template <typename F>
    void ForEachCell(int row, F &&f) const {
        const std::string &packed = rows_[static_cast<size_t>(row)];
        size_t at = 0;
        for (int col = 0; col < colCount_; ++col) {
            if (at >= packed.size()) {
                f(col, std::string_view());
                continue;
            }
            const size_t length = ReadLength(packed, at);
            f(col, std::string_view(packed).substr(at, length));
            at += length;
        }
    }

    // Heap bytes held for the texts (row strings and the row table).
    size_t MemoryBytes() const;

private:
    static size_t ReadLength(const std::string &packed, size_t &at);
    static void AppendLength(std::string &packed, size_t length);
    void ShrinkRow(int row);

    int colCount_;
    std::vector<std::string> rows_;
    int lastWrittenRow_ = -1;
};

}  // namespace tovan
