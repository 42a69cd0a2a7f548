/*
 * Ties Qt's view classes to the grid: the model reads texts from the cell store, while header and
 * delegate hand painting and title clicks back to the grid. Row numbers shift by one on the way,
 * since grid row 0 has no model row. The model holds no data itself, so a change of the store's
 * size has to be enclosed in the matching begin and end calls.
 */
#include "grid/GridParts.h"

#include <QMouseEvent>

#include "grid/GridCellStore.h"
#include "grid/TExtStringGrid.h"

namespace tovan {

int GridModel::rowCount(const QModelIndex &parent) const {
    // Cells have no children, and an empty store gives 0 rows, not -1.
    return parent.isValid() ? 0 : std::max(store_.RowCount() - 1, 0);
}

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : store_.ColCount(); }

QVariant GridModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const std::string_view text = store_.Cell(index.column(), index.row() + 1);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Without ItemIsEditable the view opens no editor of its own.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

MultiTitleHeader::MultiTitleHeader(TExtStringGrid &grid) : QHeaderView(Qt::Horizontal, &grid), grid_(grid) {
    setSectionsClickable(false);
    setHighlightSections(false);
    // Lets a column shrink to 0, the lowest width a column descriptor stores.
    setMinimumSectionSize(0);
    setDefaultSectionSize(TColumnProperties::kDefaultWidth);
    setStretchLastSection(false);
}

QSize MultiTitleHeader::sizeHint() const {
    return {QHeaderView::sizeHint().width(), grid_.TitleRowHeight()};
}

void MultiTitleHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    grid_.PaintTitleSection(painter, rect, logicalIndex);
}

void MultiTitleHeader::mousePressEvent(QMouseEvent *event) {
    // Qt goes first, as dragging a section edge to resize starts there; the grid hears of the
    // press afterwards.
    QHeaderView::mousePressEvent(event);
    grid_.TitlePressed(event, event->position().toPoint());
}

void MultiTitleHeader::mouseReleaseEvent(QMouseEvent *event) {
    QHeaderView::mouseReleaseEvent(event);
    grid_.TitleReleased(event, event->position().toPoint());
}

GridCellDelegate::GridCellDelegate(TExtStringGrid &grid) : QAbstractItemDelegate(&grid), grid_(grid) {}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    grid_.PaintCell(painter, option.rect, index.column(), index.row() + 1, option.state & QStyle::State_Selected);
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const {
    return {grid_.columnWidth(index.column()), grid_.DefaultRowHeight()};
}

}  // namespace tovan
