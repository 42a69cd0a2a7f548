#pragma once
// How a cell's text is fitted into its rectangle: word breaking when wrapping is on, "..."
// at the end when the text does not fit and the ellipsis is on.
#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace tovan {

struct CellTextOptions {
    bool wordWrap = false;
    bool endEllipsis = false;
};

// The longest start of `text` that fits `width` together with "...", followed by "...";
// the text itself when it fits.
QString ElideEnd(const QString &text, const QFontMetrics &metrics, int width);

// The lines drawn for `text` in a box of `width` x `height`. Tabs are expanded to spaces;
// an ampersand is an ordinary character.
QStringList CellTextLines(const QString &text, const QFontMetrics &metrics, int width, int height,
                          const CellTextOptions &options);

}  // namespace tovan
