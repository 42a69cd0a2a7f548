/*
 * Finds the rows that a grouped column shows as one cell, growing the run up and down from a given
 * row while neighbouring rows belong together.
 */
#include "grid/GroupRuns.h"

namespace tovan {

namespace {

// Empty cells never join. With A, x above B, x in two columns of one group, the x cells stay apart
// because the left column differs.
bool SameGroup(const GridCellStore &cells, const std::vector<int> &groupIndexes, int col, int upper, int lower) {
    const std::string_view text = cells.Cell(col, lower);
    if (text.empty() || text != cells.Cell(col, upper)) return false;
    for (int left = 0; left < col; ++left) {
        if (groupIndexes[left] == groupIndexes[col] && cells.Cell(left, upper) != cells.Cell(left, lower)) {
            return false;
        }
    }
    return true;
}

}  // namespace

RowRun MergedRun(const GridCellStore &cells, const std::vector<int> &groupIndexes, int col, int row) {
    RowRun run{row, row};
    // Such a cell is a run of its own.
    if (col < 0 || col >= static_cast<int>(groupIndexes.size()) || groupIndexes[col] <= 0 || row < 1) return run;
    while (run.first > 1 && SameGroup(cells, groupIndexes, col, run.first - 1, run.first)) --run.first;
    while (run.last + 1 < cells.RowCount() && SameGroup(cells, groupIndexes, col, run.last, run.last + 1)) ++run.last;
    return run;
}

}  // namespace tovan
