#pragma once
// Merged drawing of equal cells in grouped columns: a data cell whose text is not empty and
// equals the cell above it, while every column to its left with the same group index also
// holds equal texts in both rows, is drawn together with that run as one cell.
#include <vector>

#include "grid/GridCellStore.h"

namespace tovan {

struct RowRun {
    int first = 0;
    int last = 0;
};

// The run of data rows that `row` is drawn with in column `col`; {row, row} when the column
// has no group index or the cell stands alone. groupIndexes holds each column's GroupIndex.
RowRun MergedRun(const GridCellStore &cells, const std::vector<int> &groupIndexes, int col, int row);

}  // namespace tovan
