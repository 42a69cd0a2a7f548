/*
 * Reads and writes the logo's position as two lines of whole numbers; one unreadable coordinate
 * discards both.
 */
#include "session/LogoPlacement.h"

#include "session/LocalFiles.h"

namespace tovan {

QPoint LogoPlacement::Load(int screenWidth) const {
    const QPoint fallback(screenWidth - 250, 200);
    const auto lines = ReadLines(folder_.FilePath(QStringLiteral("xy.kvx")));
    if (!lines || lines->size() < 2)
        return fallback;
    const auto left = WholeNumber(lines->at(0));
    const auto top = WholeNumber(lines->at(1));
    return left && top ? QPoint(*left, *top) : fallback;
}

void LogoPlacement::Save(QPoint position, bool always) {
    if (!always && lastWritten_ == position)
        return;
    // Remembered only after a successful write, so a failed one is tried again. Load does not set
    // it, so a first Save writes.
    if (WriteLines(folder_.FilePath(QStringLiteral("xy.kvx")),
                   {QString::number(position.x()), QString::number(position.y())}))
        lastWritten_ = position;
}

}  // namespace tovan
