#pragma once
// Where the levels of the column titles go: a caption "A|B" has the upper level A and the
// lower level B; adjacent columns whose captions start with the same upper levels share one
// title cell for them. Plain data in, plain data out, so the rules are testable without a
// window.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tovan {

struct TitleColumn {
    QString caption;
    int width = 0;  // 0 for hidden columns: they take no space and share nothing
};

struct TitleLevel {
    QString text;
    int top = 0;
    int height = 0;
    int firstColumn = 0;  // the shared cell runs across these columns (grid indexes)
    int lastColumn = 0;
};

struct TitleLayoutResult {
    std::vector<std::vector<TitleLevel>> columns;  // levels of each column, top first
    int rowHeight = 0;
};

// Height of `text` wrapped to `width` in the title font of column `column`.
using TitleTextHeight = std::function<int(const QString &text, int width, int column)>;

QStringList TitleLevels(const QString &caption);

// With multiTitle off every caption is one level and the row keeps `storedHeight`; with it on
// each level is as high as its wrapped text needs (shared width minus 8, plus 4, at least
// `minimumLevelHeight`), the row takes the largest sum, and a column's lowest level takes what
// is left of the row.
TitleLayoutResult LayoutTitles(const std::vector<TitleColumn> &columns, bool multiTitle, int storedHeight,
                               int minimumLevelHeight, const TitleTextHeight &textHeight);

}  // namespace tovan
