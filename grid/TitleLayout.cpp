/*
 * Computes the title cells of each column from captions and widths alone. Every column gets its
 * own full list of levels, so a shared cell appears once in each column it spans, with the same
 * firstColumn and lastColumn. One pass stacks the levels and finds the row height; a second
 * stretches the lowest levels to it.
 */
#include "grid/TitleLayout.h"

#include <algorithm>

namespace tovan {

// An empty caption gives one empty level, so no column is without a level; column.back() below
// relies on that.
QStringList TitleLevels(const QString &caption) { return caption.split(QLatin1Char('|')); }

namespace {

// Column `b` shares level `level` of column `a` when both have that level above their lowest
// one and all levels down to it are equal.
bool SharesUpperLevel(const QStringList &a, const QStringList &b, int level) {
    // The lowest level is excluded: "A|B" and "A|C" share A, but two plain captions "A" stay
    // separate.
    if (level >= a.size() - 1 || level >= b.size() - 1) return false;
    for (int k = 0; k <= level; ++k) {
        if (a[k] != b[k]) return false;
    }
    return true;
}

}  // namespace

TitleLayoutResult LayoutTitles(const std::vector<TitleColumn> &columns, bool multiTitle, int storedHeight,
                               int minimumLevelHeight, const TitleTextHeight &textHeight) {
    TitleLayoutResult result;
    const int count = static_cast<int>(columns.size());
    result.columns.resize(columns.size());
    if (!multiTitle) {
        result.rowHeight = storedHeight;
        for (int c = 0; c < count; ++c) {
            result.columns[c].push_back({columns[c].caption, 0, storedHeight, c, c});
        }
        return result;
    }

    std::vector<QStringList> levels(columns.size());
    std::vector<int> shown;  // indexes of columns that take space, left to right
    for (int c = 0; c < count; ++c) {
        levels[c] = TitleLevels(columns[c].caption);
        if (columns[c].width > 0) shown.push_back(c);
    }

    int rowHeight = minimumLevelHeight;
    for (int c = 0; c < count; ++c) {
        // A hidden column isn't found, so its position equals shown.size() and it is laid out
        // alone.
        const int position = static_cast<int>(std::find(shown.begin(), shown.end(), c) - shown.begin());
        int top = 0;
        for (int k = 0; k < levels[c].size(); ++k) {
            int first = position;
            int last = position;
            if (position < static_cast<int>(shown.size())) {
                while (first > 0 && SharesUpperLevel(levels[shown[first - 1]], levels[c], k)) --first;
                while (last + 1 < static_cast<int>(shown.size()) &&
                       SharesUpperLevel(levels[c], levels[shown[last + 1]], k)) {
                    ++last;
                }
            }
            TitleLevel level;
            level.text = levels[c][k];
            level.firstColumn = position < static_cast<int>(shown.size()) ? shown[first] : c;
            level.lastColumn = position < static_cast<int>(shown.size()) ? shown[last] : c;
            int sharedWidth = 0;
            for (int p = first; p <= last && p < static_cast<int>(shown.size()); ++p) {
                sharedWidth += columns[shown[p]].width;
            }
            level.top = top;
            // Columns of 60 and 40 sharing a level wrap its text at 92; a text height of 30 makes
            // the level 34 high.
            level.height = std::max(textHeight(level.text, std::max(sharedWidth - 8, 1), level.firstColumn) + 4,
                                    minimumLevelHeight);
            top += level.height;
            result.columns[c].push_back(level);
        }
        // Hidden columns don't raise the row.
        if (columns[c].width > 0) rowHeight = std::max(rowHeight, top);
    }
    for (auto &column : result.columns) {
        TitleLevel &lowest = column.back();
        // In a row of 34, a lone level grows to 34 and a lowest level starting at 17 gets 17. A
        // hidden column can start beyond the row's end, hence the floor of 0.
        lowest.height = std::max(rowHeight - lowest.top, 0);
    }
    result.rowHeight = rowHeight;
    return result;
}

}  // namespace tovan
