// How TExtStringGrid draws its title row, fixed column and data cells.
#include <QPainter>

#include "grid/CellText.h"
#include "grid/GroupRuns.h"
#include "grid/GridParts.h"
#include "grid/TExtStringGrid.h"

namespace {

// A value outside the enum ends up left-aligned as well.
Qt::Alignment Horizontal(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    case taLeftJustify: break;
    }
    return Qt::AlignLeft;
}

Qt::Alignment Vertical(TVerticalAlignment alignment) {
    switch (alignment) {
    case vaCenter: return Qt::AlignVCenter;
    case vaBottom: return Qt::AlignBottom;
    case vaTop: break;
    }
    return Qt::AlignTop;
}

// Raised frame: white inner lines top and left, a shadow inside and black lines outside at
// the right and bottom.
void DrawRaisedFrame(QPainter *painter, const QRect &rect) {
    // right() and bottom() of a QRect are the last pixels inside it, so the black lines stay
    // within rect.
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    painter->setPen(Qt::white);
    painter->drawLine(l, t, r - 1, t);
    painter->drawLine(l, t, l, b - 1);
    painter->setPen(QColor(128, 128, 128));
    painter->drawLine(l + 1, b - 1, r - 1, b - 1);
    painter->drawLine(r - 1, t + 1, r - 1, b - 1);
    painter->setPen(Qt::black);
    painter->drawLine(l, b, r, b);
    painter->drawLine(r, t, r, b);
}

// Only the right and bottom edges are drawn; the other two sides border on the lines of the
// neighbouring cells.
void DrawFlatFrame(QPainter *painter, const QRect &rect) {
    painter->setPen(QColor(128, 128, 128));
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
}

// Lines are drawn one by one so that vertical placement follows the fitted lines exactly.
void DrawLines(QPainter *painter, const QRect &box, const QStringList &lines, Qt::Alignment alignment) {
    const QFontMetrics metrics(painter->font());
    const int lineHeight = metrics.lineSpacing();
    const int total = lineHeight * static_cast<int>(lines.size());
    int top = box.top();
    // Text higher than the box starts above it: three lines of 16 in a height of 20 start 14
    // pixels higher, and the caller's clip cuts what sticks out.
    if (alignment & Qt::AlignVCenter) top = box.top() + (box.height() - total) / 2;
    // bottom() is the last pixel inside, hence the + 1: one line of 16 in a box from 0 to 19
    // starts at 4.
    if (alignment & Qt::AlignBottom) top = box.bottom() + 1 - total;
    for (const QString &line : lines) {
        // TextSingleLine draws a newline left in unwrapped text as a space.
        painter->drawText(QRect(box.left(), top, box.width(), lineHeight),
                          static_cast<int>((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine),
                          line);
        top += lineHeight;
    }
}

}  // namespace

void TExtStringGrid::PaintTitleSection(QPainter *painter, const QRect &sectionRect, int col) const {
    if (sectionRect.width() <= 0 || sectionRect.height() <= 0) return;
    if (col < 0 || col >= static_cast<int>(titles_.columns.size())) return;
    painter->save();
    // Without this clip a shared level would be painted over the neighbouring sections.
    painter->setClipRect(sectionRect);
    for (const tovan::TitleLevel &level : titles_.columns[static_cast<size_t>(col)]) {
        // A shared level is drawn across all its columns; each section shows its own part.
        const int left = header_->sectionViewportPosition(level.firstColumn);
        // Three columns of 64 starting at 0 give 128 + 64 = 192, one past the last pixel.
        const int right = header_->sectionViewportPosition(level.lastColumn) + header_->sectionSize(level.lastColumn);
        const QRect cell(left, sectionRect.top() + level.top, right - left, level.height);
        // Hidden sections have size 0, so a level made up only of them has no width.
        if (cell.width() <= 0 || cell.height() <= 0) continue;
        painter->fillRect(cell, titleColor_);
        if (optionsEx_ & sgoTitle3D) {
            DrawRaisedFrame(painter, cell);
        } else {
            DrawFlatFrame(painter, cell);
        }
        // A shared level takes its font, colour and alignment from its first column.
        const TColumnTitle &title = columns_[level.firstColumn].Title();
        painter->setFont(title.Font());
        painter->setPen(title.FontColor());
        // The inset of 2 clears the raised frame, which takes two pixels at the right and bottom.
        const QRect box = cell.adjusted(2, 2, -2, -2);
        painter->drawText(box, static_cast<int>(Horizontal(title.Alignment()) | Qt::AlignVCenter | Qt::TextWordWrap),
                          level.text);
    }
    painter->restore();
}

// Grid rows count the title as row 0 while Qt's rows do not, hence row - 1 wherever the model or
// view is asked. A cell in a merged run paints the area of the whole run, clipped to its own rect,
// so the slices painted for the single rows fit together.
void TExtStringGrid::PaintCell(QPainter *painter, const QRect &rect, int col, int row, bool selected) const {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    auto *self = const_cast<TExtStringGrid *>(this);
    const QModelIndex index = model_->index(row - 1, col);
    const bool focused = index == currentIndex();
    const bool fixed = col == 0;
    TGridDrawState state;
    if (selected) state |= gdSelected;
    if (focused) state |= gdFocused;
    if (fixed) state |= gdFixed;
    // The column is read after this, so a property that a directly connected handler changes
    // already counts for this cell. What the handler draws inside the cell is covered by an opaque
    // background.
    emit self->OnBeforeDrawCell(self, painter, col, row, rect, state);

    const TColumnProperties &column = columns_[col];
    painter->save();
    painter->setClipRect(rect);
    QRect cell = rect;
    tovan::RowRun run{row, row};
    // Index 0, the default, means that the column does not merge.
    if (!fixed && column.GroupIndex() > 0) {
        std::vector<int> groups;
        groups.reserve(static_cast<size_t>(columns_.Count()));
        // MergedRun needs the indexes of all columns, because it also compares the columns further
        // left in the same group.
        for (int c = 0; c < columns_.Count(); ++c) groups.push_back(columns_[c].GroupIndex());
        run = tovan::MergedRun(store_, groups, col, row);
        if (run.first != run.last) {
            // With rows 20 high and a run of rows 3 to 5 starting at y 40, bottom is 80 + 20 = 100
            // and the cell 60 high. A run that begins above the viewport gets a negative top,
            // which keeps its text in place while scrolling.
            const int top = rowViewportPosition(run.first - 1);
            const int bottom = rowViewportPosition(run.last - 1) + rowHeight(run.last - 1);
            cell = QRect(rect.left(), top, rect.width(), bottom - top);
        }
    }

    QColor background = column.color();
    QColor textColor = column.FontColor();
    QFont font = column.font();
    Qt::Alignment alignment = Horizontal(column.HAlign()) | Vertical(column.VAlign());
    bool frame3D = optionsEx_ & sgoData3D;
    // The first match wins: the fixed column shows neither selection nor the locked look, and the
    // highlight goes before the locked colours. Without goRowSelect the focused cell is not
    // highlighted and goes on to the read-only test.
    if (fixed) {
        background = fixedColor_;
        frame3D = optionsEx_ & sgoFixed3D;
        if (fixedFont_.UseFixedFont) {
            font = fixedFont_.FixedFont;
            textColor = fixedFont_.FontColor;
        }
        // With ParentAlign set, the alignment of the column itself stays in force.
        if (!fixedFont_.ParentAlign) alignment = Horizontal(fixedFont_.AlignHoriz) | Vertical(fixedFont_.AlignVert);
    } else if (selected && ((options_ & goRowSelect) || !focused)) {
        background = palette().color(QPalette::Highlight);
        textColor = palette().color(QPalette::HighlightedText);
    } else if (column.ReadOnly()) {
        background = lockedCell_.BackColor;
        textColor = lockedCell_.ForeColor;
        if (lockedCell_.UseLockedFont) font = lockedCell_.LockedFont;
    }
    painter->fillRect(cell, background);
    if (frame3D) {
        DrawRaisedFrame(painter, cell);
    } else {
        painter->setPen(QColor(192, 192, 192));
        // The lines lie on the edges of the whole run, so none crosses a merged cell: for the
        // upper rows the bottom line falls outside the clip.
        const bool vertical = options_ & (fixed ? goFixedVertLine : goVertLine);
        const bool horizontal = options_ & (fixed ? goFixedHorzLine : goHorzLine);
        if (vertical) painter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        if (horizontal) painter->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    }

    // Rows are merged only when their texts are equal, so the first row speaks for the run.
    const std::string_view bytes = store_.Cell(col, run.first);
    if (!bytes.empty()) {
        painter->setFont(font);
        painter->setPen(textColor);
        const QRect box = cell.adjusted(2, 2, -2, -2);
        const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        // Lines are fitted to the height of the whole run, not of this row.
        const QStringList lines = tovan::CellTextLines(text, QFontMetrics(font), box.width(), box.height(),
                                                       {column.WordWrap(), column.EndEllipsis()});
        DrawLines(painter, box, lines, alignment);
    }
    if (focused && !fixed && !(options_ & goRowSelect) && hasFocus()) {
        painter->setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // This uses rect, so in a merged run only the current row is framed. drawRect reaches one
        // pixel past the right and bottom of its rectangle, so -2 there leaves the same margin as
        // 1 at the left and top.
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    painter->restore();
    // Sent after restore(), so a handler draws over the finished cell and without the clip set
    // above.
    emit self->OnAfterDrawCell(self, painter, col, row, rect, state);
}
