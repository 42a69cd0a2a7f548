/*
 * Packs each row into one string of cells, each a variable-length size followed by its text; cells
 * missing at the end read as empty. Reaching a cell means walking the row from its left end.
 * SetCell remembers the row it wrote last and trims it once writing moves to another row. A view
 * returned by Cell points into the row string and holds only until that row is changed or the row
 * table is resized.
 */
#include "grid/GridCellStore.h"

#include <algorithm>

namespace tovan {

GridCellStore::GridCellStore(int colCount, int rowCount)
    : colCount_(std::max(colCount, 0)), rows_(static_cast<size_t>(std::max(rowCount, 0))) {}

// Seven bits per byte, lowest group first; a set high bit says that another byte follows. The
// bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300. Afterwards `at` stands on the first text byte, and
// the result is capped to the bytes left.
size_t GridCellStore::ReadLength(const std::string &packed, size_t &at) {
    size_t length = 0;
    int shift = 0;
    while (at < packed.size()) {
        const auto byte = static_cast<unsigned char>(packed[at++]);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) break;
        shift += 7;
    }
    return std::min(length, packed.size() - at);
}

void GridCellStore::AppendLength(std::string &packed, size_t length) {
    while (length >= 0x80) {
        packed.push_back(static_cast<char>((length & 0x7F) | 0x80));
        length >>= 7;
    }
    // A length of 0 still writes this byte, which keeps an empty cell's place in the row.
    packed.push_back(static_cast<char>(length));
}

void GridCellStore::SetColCount(int count) {
    count = std::max(count, 0);
    // Raising the count needs no rewriting, since missing cells read as empty.
    if (count < colCount_) {
        for (size_t row = 0; row < rows_.size(); ++row) {
            std::string kept;
            ForEachCell(static_cast<int>(row), [&](int col, std::string_view text) {
                if (col < count) {
                    AppendLength(kept, text.size());
                    kept.append(text);
                }
            });
            rows_[row] = std::move(kept);
        }
    }
    colCount_ = count;
}

void GridCellStore::SetRowCount(int count) {
    rows_.resize(static_cast<size_t>(std::max(count, 0)));
    // Without this the next SetCell would try to shrink a row that is gone.
    if (lastWrittenRow_ >= RowCount()) lastWrittenRow_ = -1;
}

std::string_view GridCellStore::Cell(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return {};
    const std::string &packed = rows_[static_cast<size_t>(row)];
    size_t at = 0;
    for (int c = 0; c < col; ++c) {
        if (at >= packed.size()) return {};
        // The right side is evaluated first (C++17), so the length is added to the position that
        // ReadLength has already moved past the prefix.
        at += ReadLength(packed, at);
    }
    if (at >= packed.size()) return {};
    const size_t length = ReadLength(packed, at);
    return std::string_view(packed).substr(at, length);
}

void GridCellStore::SetCell(int col, int row, std::string_view text) {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return;
    // A fill walks row by row; giving back the spare capacity of the row just finished keeps
    // the store close to the size of its text.
    if (row != lastWrittenRow_) {
        if (lastWrittenRow_ >= 0) ShrinkRow(lastWrittenRow_);
        lastWrittenRow_ = row;
    }
    std::string &packed = rows_[static_cast<size_t>(row)];
    size_t at = 0;
    int c = 0;
    for (; c < col && at < packed.size(); ++c) {
        at += ReadLength(packed, at);
    }
    if (at >= packed.size()) {
        if (text.empty()) return;  // missing cells read as empty already
        // Writing column 3 into a row that holds one cell first adds two empty ones.
        for (; c < col; ++c) AppendLength(packed, 0);
        AppendLength(packed, text.size());
        packed.append(text);
        return;
    }
    const size_t cellStart = at;
    const size_t length = ReadLength(packed, at);
    std::string replacement;
    AppendLength(replacement, text.size());
    replacement.append(text);
    // The replaced span covers the old prefix as well as the old text, as the new prefix may
    // differ in size.
    packed.replace(cellStart, at + length - cellStart, replacement);
}

void GridCellStore::ShrinkRow(int row) {
    std::string &packed = rows_[static_cast<size_t>(row)];
    if (packed.capacity() > packed.size() + 16) packed.shrink_to_fit();
}

void GridCellStore::ClearTexts() {
    // Swapping with a fresh string gives the buffer back, which clear() would keep.
    for (std::string &packed : rows_) std::string().swap(packed);
    lastWrittenRow_ = -1;
}

size_t GridCellStore::MemoryBytes() const {
    size_t bytes = rows_.capacity() * sizeof(std::string);
    for (const std::string &packed : rows_) {
        // Capacities up to 15 are taken to lie inside the string object; larger buffers count one
        // more byte for the terminator.
        if (packed.capacity() > 15) bytes += packed.capacity() + 1;
    }
    return bytes;
}

}  // namespace tovan
