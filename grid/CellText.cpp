/*
 * Turns a cell's text into the lines to draw, measured with the caller's font metrics. Tabs are
 * expanded first. Without wrapping the result is a single string, shortened or not; with wrapping
 * each paragraph is broken on its own and surplus lines are folded into one shortened last line.
 */
#include "grid/CellText.h"

#include <algorithm>

namespace tovan {

namespace {

const QString kEllipsis = QStringLiteral("...");

QString ExpandTabs(QString text) { return text.replace(QLatin1Char('\t'), QStringLiteral("        ")); }

// Chinese text has no spaces: a line may break between any two of its characters.
bool BreaksAfter(QChar c) { return c.isSpace() || c.unicode() >= 0x2E80; }

// Greedy word breaking: a line ends at the last break chance that fits; a word wider than
// the whole line is cut where it overflows.
void WrapParagraph(const QString &paragraph, const QFontMetrics &metrics, int width, QStringList &lines) {
    int start = 0;
    while (start < paragraph.size()) {
        int lastBreak = -1;
        int end = start;
        while (end < paragraph.size()) {
            // The end > start test lets a line take one character even when that is wider than the
            // box, so start moves on and the loop ends.
            if (metrics.horizontalAdvance(paragraph.mid(start, end - start + 1).trimmed()) > width && end > start) {
                break;
            }
            if (BreaksAfter(paragraph[end]) || (end + 1 < paragraph.size() && paragraph[end + 1].unicode() >= 0x2E80)) {
                lastBreak = end;
            }
            ++end;
        }
        // With room for five equal characters, "ab cd ef" overflows at the e; the last break is
        // the space before it, so the line is "ab cd" and the next starts at the e.
        if (end < paragraph.size() && lastBreak >= start) end = lastBreak + 1;
        lines << paragraph.mid(start, end - start).trimmed();
        start = end;
        while (start < paragraph.size() && paragraph[start] == QLatin1Char(' ')) ++start;
    }
    if (paragraph.isEmpty()) lines << QString();
}

}  // namespace

QString ElideEnd(const QString &text, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    int low = 0;
    int high = static_cast<int>(text.size());
    while (low < high) {  // longest start that fits with the ellipsis
        // Rounding up keeps middle above low, so low = middle shrinks the range: 3 and 4 give 4.
        const int middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle) + kEllipsis) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    // If not even the ellipsis fits, low is 0 and "..." is returned although it is too wide.
    return text.left(low) + kEllipsis;
}

QStringList CellTextLines(const QString &text, const QFontMetrics &metrics, int width, int height,
                          const CellTextOptions &options) {
    const QString expanded = ExpandTabs(text);
    if (!options.wordWrap) {
        return {options.endEllipsis ? ElideEnd(expanded, metrics, width) : expanded};
    }
    QStringList lines;
    for (const QString &paragraph : expanded.split(QLatin1Char('\n'))) {
        WrapParagraph(paragraph, metrics, width, lines);
    }
    // A box lower than one line still gets one; a height of 40 with a spacing of 16 gives 2.
    const int fitting = std::max(1, height / std::max(metrics.lineSpacing(), 1));
    if (options.endEllipsis && lines.size() > fitting) {
        const QString rest = lines.mid(fitting - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, fitting - 1);
        lines << ElideEnd(rest, metrics, width);
    }
    return lines;
}

}  // namespace tovan
