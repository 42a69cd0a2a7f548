/*
 * Shows a cell store as a table whose title row is drawn by the header and whose other rows come
 * from the model. Public row numbers count the title row as 0, so row r is model row r - 1, while
 * column numbers are the same on both sides. Column properties report to ColumnChanged, which
 * passes them on to the header, and a width dragged in the header travels back through
 * SectionResized. Two flags keep these paths apart: applyingWidths_ marks resizes made by the grid
 * itself, and internalMove_ marks moves of the current cell that must not emit OnClick.
 */
#include "grid/TExtStringGrid.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QScopedValueRollback>

#include "grid/GridAccessible.h"
#include "grid/GridParts.h"

using tovan::ColumnChange;

namespace {

QColor WindowColor() { return QApplication::palette().color(QPalette::Base); }

}  // namespace

TExtStringGrid::TExtStringGrid(QWidget *parent)
    : QTableView(parent),
      store_(5, 5),
      model_(new tovan::GridModel(store_, this)),
      header_(new tovan::MultiTitleHeader(*this)),
      options_(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine),
      optionsEx_(sgoTitle3D | sgoFixed3D),
      color_(WindowColor()),
      fixedColor_(QApplication::palette().color(QPalette::Button)),
      titleColor_(fixedColor_) {
    tovan::InstallGridAccessible();
    fixedFont_.FixedFont = font();
    lockedCell_.LockedFont = font();
    // This comes before the connection to selectionModel() below, since setting a model gives the
    // view a new selection model.
    setModel(model_);
    setHorizontalHeader(header_);
    setItemDelegate(new tovan::GridCellDelegate(*this));
    verticalHeader()->hide();
    // The hidden vertical header still governs the row heights. Without a minimum of 0, Qt would
    // raise small default heights, and SetDefaultRowHeight accepts values down to 0.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    viewport()->setMouseTracking(true);
    connect(header_, &QHeaderView::sectionResized, this, &TExtStringGrid::SectionResized);
    // OnClick follows the current cell, not the mouse: arrow keys, SetRow and SetCol emit it too
    // when they move to another cell.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!internalMove_ && current.isValid()) emit OnClick(this);
    });
    SyncColumns();
    ApplyOptions();
    EnsureCurrentCell();
}

TExtStringGrid::~TExtStringGrid() = default;

// Brings the column properties in line with the store's column count. Columns are dropped and
// added at the end, so the remaining ones keep their properties. The titles are laid out last
// because they are measured against the section widths.
void TExtStringGrid::SyncColumns() {
    const int count = store_.ColCount();
    while (columns_.Count() > count) columns_.items_.pop_back();
    while (columns_.Count() < count) {
        columns_.items_.push_back(std::make_unique<TColumnProperties>(*this, columns_.Count(), font(), WindowColor()));
    }
    {
        // Hiding or showing a section changes its size; the flag keeps SectionResized from storing
        // that size as the column's width.
        QScopedValueRollback guard(applyingWidths_, true);
        for (int c = 0; c < count; ++c) setColumnHidden(c, !columns_[c].Visible());
    }
    for (int c = 0; c < count; ++c) ApplyWidth(c);
    RelayoutTitles();
}

// A hidden column is skipped: its width stays in the properties, and ColumnChanged applies it once
// the column is shown.
void TExtStringGrid::ApplyWidth(int col) {
    if (columns_[col].Visible()) {
        QScopedValueRollback guard(applyingWidths_, true);
        header_->resizeSection(col, columns_[col].Width());
    }
}

// At least one column remains. The store changes between the begin and end calls, as Qt requires,
// with the range of the columns affected: going from 5 to 7 inserts 5 to 6, going back removes 5
// to 6.
void TExtStringGrid::SetColCount(int count) {
    count = std::max(count, 1);
    const int old = store_.ColCount();
    if (count == old) return;
    // Removing the current column makes Qt pick another current cell, which is no click.
    QScopedValueRollback guard(internalMove_, true);
    if (count > old) {
        model_->beginInsertColumns({}, old, count - 1);
        store_.SetColCount(count);
        model_->endInsertColumns();
    } else {
        model_->beginRemoveColumns({}, count, old - 1);
        store_.SetColCount(count);
        model_->endRemoveColumns();
    }
    SyncColumns();
    EnsureCurrentCell();
}

// The count includes the title row, which the model does not have, so the model's ranges lie one
// lower: going from 5 to 8 inserts model rows 4 to 6, going back removes the same ones. A count
// below 1 becomes 1, which leaves the title row alone.
void TExtStringGrid::SetRowCount(int count) {
    count = std::max(count, 1);
    const int old = store_.RowCount();
    if (count == old) return;
    QScopedValueRollback guard(internalMove_, true);
    if (count > old) {
        model_->beginInsertRows({}, old - 1, count - 2);
        store_.SetRowCount(count);
        model_->endInsertRows();
    } else {
        model_->beginRemoveRows({}, count - 1, old - 2);
        store_.SetRowCount(count);
        model_->endRemoveRows();
    }
    // A grid that had no data rows gets its current cell here once the first one arrives.
    EnsureCurrentCell();
}

QString TExtStringGrid::Cells(int col, int row) const {
    const std::string_view text = store_.Cell(col, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void TExtStringGrid::SetCells(int col, int row, const QString &text) {
    // The view passed on points into this array, so the array has to outlive the call.
    const QByteArray utf8 = text.toUtf8();
    SetCellUtf8(col, row, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void TExtStringGrid::SetCellUtf8(int col, int row, std::string_view text) {
    store_.SetCell(col, row, text);
    RepaintCells();
}

void TExtStringGrid::RepaintCells() {
    // Qt folds repeated requests into one repaint, so a fill of many cells paints once.
    viewport()->update();
}

void TExtStringGrid::Clear() {
    // Painting is off while the columns are reset one after another, so no half-reset state shows.
    setUpdatesEnabled(false);
    store_.ClearTexts();
    for (int c = 0; c < columns_.Count(); ++c) {
        columns_[c].ResetToDefaults(WindowColor());
        ApplyWidth(c);
    }
    RelayoutTitles();
    setUpdatesEnabled(true);
    RepaintCells();
}

// Without a current cell the answer is the first data row, or 0 when there is nothing but the
// title row.
int TExtStringGrid::Row() const {
    const QModelIndex current = currentIndex();
    if (current.isValid()) return current.row() + 1;
    return RowCount() > 1 ? 1 : 0;
}

// The title row and rows past the end are ignored. The column is kept, and a move to another cell
// emits OnClick because internalMove_ is not set here.
void TExtStringGrid::SetRow(int row) {
    if (row < 1 || row >= RowCount()) return;
    setCurrentIndex(model_->index(row - 1, Col()));
}

int TExtStringGrid::Col() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 1;
}

// Column 0 is the fixed column and is refused, like a column past the end.
void TExtStringGrid::SetCol(int col) {
    if (col < 1 || col >= ColCount()) return;
    setCurrentIndex(model_->index(Row() - 1, col));
}

// Gives the grid a current cell when it has data rows but none is current. Column 1 is taken since
// column 0 is fixed; with a single column, min(1, 0) falls back to column 0. The selection flags
// match those in ApplyOptions, so the whole row is selected when goRowSelect is on.
void TExtStringGrid::EnsureCurrentCell() {
    if (currentIndex().isValid() || model_->rowCount() == 0) return;
    QScopedValueRollback guard(internalMove_, true);
    selectionModel()->setCurrentIndex(model_->index(0, std::min(1, ColCount() - 1)),
                                      options_ & goRowSelect ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                             : QItemSelectionModel::ClearAndSelect);
}

// The title layout takes the default row height as an input, so it has to be redone.
void TExtStringGrid::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = std::max(height, 0);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    RelayoutTitles();
}

// The height set here is an input to the layout: RelayoutTitles replaces it with the height that
// LayoutTitles returns.
void TExtStringGrid::SetTitleRowHeight(int height) {
    storedTitleHeight_ = std::max(height, 0);
    RelayoutTitles();
}

void TExtStringGrid::SetUseMultiTitle(bool on) {
    useMultiTitle_ = on;
    RelayoutTitles();
}

// Measures the titles with the header's present section sizes, so new widths must be applied
// before it runs. It is called after changes to widths, visibility, captions or heights.
void TExtStringGrid::RelayoutTitles() {
    std::vector<tovan::TitleColumn> titles;
    titles.reserve(static_cast<size_t>(columns_.Count()));
    for (int c = 0; c < columns_.Count(); ++c) {
        // A hidden column stays in the list with width 0, so that positions in it remain column
        // numbers.
        titles.push_back({columns_[c].Title().Caption(), columns_[c].Visible() ? header_->sectionSize(c) : 0});
    }
    const auto textHeight = [this](const QString &text, int width, int col) {
        const QFontMetrics metrics(columns_[col].Title().Font());
        // The rectangle is as wide as the title and in effect endlessly high: the text wraps at
        // the width, and the height it needs comes back.
        return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
    };
    titles_ = tovan::LayoutTitles(titles, useMultiTitle_, storedTitleHeight_, defaultRowHeight_, textHeight);
    // The computed height becomes the stored one, which the row keeps once multi-level titles are off.
    storedTitleHeight_ = titles_.rowHeight;
    // The header's new height reaches the view in two steps: its size hint is declared stale, then
    // the view places its headers and viewport again.
    header_->updateGeometry();
    updateGeometries();
    header_->viewport()->update();
}

void TExtStringGrid::SectionResized(int col, int, int newSize) {
    // While columns are being added, the model can already have a column that columns_ lacks;
    // SyncColumns deals with it afterwards.
    if (col >= columns_.Count()) return;
    if (!applyingWidths_ && columns_[col].Visible() && !header_->isSectionHidden(col)) {
        // A width dragged with the mouse becomes the column's width.
        QScopedValueRollback guard(applyingWidths_, true);
        // Should the new width be reported back to ColumnChanged, the flag stops it from resizing
        // the section a second time.
        columns_[col].SetWidth(newSize);
    }
    // Done for the grid's own resizes too, because a wrapped title needs more or less height at
    // another width.
    RelayoutTitles();
}

void TExtStringGrid::ColumnChanged(int index, ColumnChange change) {
    switch (change) {
    case ColumnChange::Width:
        // No layout call is needed here: a section that really changes size reports to
        // SectionResized, which lays out the titles.
        if (!applyingWidths_) ApplyWidth(index);
        break;
    case ColumnChange::Visible: {
        {
            QScopedValueRollback guard(applyingWidths_, true);
            setColumnHidden(index, !columns_[index].Visible());
        }
        // A width set while the column was hidden reaches its section now. If the size turns out
        // the same, no resize is reported, so the titles are laid out explicitly below.
        ApplyWidth(index);
        RelayoutTitles();
        if (QAccessible::isActive()) {
            // The accessible table's columns are the shown ones: its cells are numbered anew.
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&event);
        }
        break;
    }
    case ColumnChange::Title:
        RelayoutTitles();
        break;
    case ColumnChange::Look:
        header_->viewport()->update();
        RepaintCells();
        break;
    }
}

void TExtStringGrid::SetOptions(GridOptions options) {
    options_ = options;
    ApplyOptions();
}

// Hands the option bits to Qt. The current cell is then selected anew, because a change of
// behaviour does not reshape an existing selection: it becomes the whole row or the single cell.
// The flag keeps this from counting as a click.
void TExtStringGrid::ApplyOptions() {
    setSelectionBehavior(options_ & goRowSelect ? SelectRows : SelectItems);
    setSelectionMode(options_ & goRangeSelect ? ContiguousSelection : SingleSelection);
    header_->setSectionResizeMode(options_ & goColSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        QScopedValueRollback guard(internalMove_, true);
        selectionModel()->setCurrentIndex(current, options_ & goRowSelect
                                                       ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                       : QItemSelectionModel::ClearAndSelect);
    }
    RepaintCells();
}

void TExtStringGrid::SetOptionsEx(OptionsEx options) {
    optionsEx_ = options;
    header_->viewport()->update();
    RepaintCells();
}

void TExtStringGrid::SetColor(const QColor &color) {
    color_ = color;
    // Qt fills the area that no cell covers from the viewport's palette, which color_ alone would
    // not reach.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, color);
    viewport()->setPalette(palette);
    RepaintCells();
}

void TExtStringGrid::SetFixedColor(const QColor &color) {
    fixedColor_ = color;
    // The title colour follows the fixed colour until SetTitleColor has been called once.
    if (!titleColorSet_) titleColor_ = color;
    header_->viewport()->update();
    RepaintCells();
}

void TExtStringGrid::SetTitleColor(const QColor &color) {
    titleColor_ = color;
    titleColorSet_ = true;
    header_->viewport()->update();
}

void TExtStringGrid::SetFixedFont(const TFixedFont &fixedFont) {
    fixedFont_ = fixedFont;
    RepaintCells();
}

void TExtStringGrid::SetLockedCell(const TLockedCell &lockedCell) {
    lockedCell_ = lockedCell;
    RepaintCells();
}

// With row sizing on, the lower edge of a row in the fixed column can be dragged; the model
// row above the edge, or -1.
int TExtStringGrid::RowEdgeAt(const QPoint &viewportPosition) const {
    if (!(options_ & goRowSizing) || columnAt(viewportPosition.x()) != 0) return -1;
    constexpr int kGrip = 3;
    // Looking 3 pixels higher finds the row above the edge from either side of it, also below the
    // last row. With rows 20 high the first edge is at 20: y = 17 to 22 gives row 0, while y = 23
    // finds row 1, whose edge at 40 is too far away.
    const int row = rowAt(viewportPosition.y() - kGrip);
    if (row < 0) return -1;
    const int edge = rowViewportPosition(row) + rowHeight(row);
    return std::abs(viewportPosition.y() - edge) <= kGrip ? row : -1;
}

void TExtStringGrid::mouseMoveEvent(QMouseEvent *event) {
    const QPoint position = event->position().toPoint();
    if (sizingRow_ >= 0) {
        // The row's height is the distance from its top to the pointer, at least 1, so it cannot
        // be dragged down to nothing. Returning here keeps Qt from taking the drag for a
        // selection.
        verticalHeader()->resizeSection(sizingRow_, std::max(position.y() - rowViewportPosition(sizingRow_), 1));
        return;
    }
    if (RowEdgeAt(position) >= 0) {
        viewport()->setCursor(Qt::SplitVCursor);
    } else {
        viewport()->unsetCursor();
    }
    QTableView::mouseMoveEvent(event);
}

void TExtStringGrid::mousePressEvent(QMouseEvent *event) {
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A left press on a row edge starts sizing and ends here: it neither moves the selection
        // nor emits a click signal.
        sizingRow_ = RowEdgeAt(position);
        if (sizingRow_ >= 0) return;
    }
    const QModelIndex index = indexAt(position);
    const QPoint inGrid = viewport()->mapTo(this, position);
    // The fixed column and right clicks leave the selection where it is.
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() > 0) {
        QTableView::mousePressEvent(event);
    } else {
        // Qt's own handler is bypassed here, so the focus is taken explicitly.
        setFocus(Qt::MouseFocusReason);
        event->accept();
    }
    if (!index.isValid()) return;
    // The signals come after Qt has handled the press, so for a left click on a data cell Row()
    // and Col() already name that cell, and OnClick has gone out if it changed. The model row plus
    // 1 gives the grid's row, and the position is that in the grid, not in the viewport.
    if (index.column() == 0) {
        emit OnFixedCellClick(this, event->button(), event->modifiers(), inGrid.x(), inGrid.y(), 0, index.row() + 1);
    } else {
        emit OnCellClick(this, event->button(), event->modifiers(), inGrid.x(), inGrid.y(), index.column(),
                         index.row() + 1);
    }
}

// Qt sends this event in place of the second press, so the press is handled here first:
// OnCellClick or OnFixedCellClick goes out before OnDblClick.
void TExtStringGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    mousePressEvent(event);
    emit OnDblClick(this);
}

void TExtStringGrid::mouseReleaseEvent(QMouseEvent *event) {
    // The release that ends a row sizing does nothing else, so no menu opens.
    if (sizingRow_ >= 0) {
        sizingRow_ = -1;
        return;
    }
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        const QPoint position = event->position().toPoint();
        // The column is found from x alone, so its menu also opens in the empty area below the
        // last row.
        ShowPopupMenu(columnAt(position.x()), viewport()->mapToGlobal(position));
    }
}

// Title clicks share OnFixedCellClick with the fixed column; row 0 tells them apart, since data
// rows start at 1.
void TExtStringGrid::TitlePressed(QMouseEvent *event, const QPoint &headerPosition) {
    const int col = header_->logicalIndexAt(headerPosition.x());
    if (col < 0) return;
    const QPoint inGrid = header_->mapTo(this, headerPosition);
    emit OnFixedCellClick(this, event->button(), event->modifiers(), inGrid.x(), inGrid.y(), col, 0);
}

void TExtStringGrid::TitleReleased(QMouseEvent *event, const QPoint &headerPosition) {
    if (event->button() == Qt::RightButton) {
        ShowPopupMenu(header_->logicalIndexAt(headerPosition.x()), header_->mapToGlobal(headerPosition));
    }
}

// A position beyond the last column arrives as -1 and is ignored, and a column without a menu
// shows nothing.
void TExtStringGrid::ShowPopupMenu(int col, const QPoint &globalPosition) {
    if (col < 0 || col >= columns_.Count()) return;
    if (QMenu *menu = columns_[col].PopupMenu()) menu->popup(globalPosition);
}

// Left from column 1 would lead to column 0 and therefore stays at column 1. With a single column
// there is nowhere else to go, so Qt's target stands.
QModelIndex TExtStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex target = QTableView::moveCursor(cursorAction, modifiers);
    // The fixed column never takes the focus.
    if (target.isValid() && target.column() == 0 && ColCount() > 1) return model_->index(target.row(), 1);
    return target;
}

// An invalid index sends nothing, which covers an empty selection; so does a cell for which
// AccessibleChildIndex returns a negative number.
void TExtStringGrid::TellAccessibility(QAccessible::Event event, const QModelIndex &index) {
    if (!index.isValid()) return;
    const int child = tovan::AccessibleChildIndex(*this, index);
    if (child < 0) return;
    QAccessibleEvent accessible(this, event);
    accessible.setChild(child);
    QAccessible::updateAccessibility(&accessible);
}

void TExtStringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    if (QAccessible::isActive() && hasFocus()) TellAccessibility(QAccessible::Focus, current);
    // QTableView's version is skipped on purpose: it would announce the cell again under its own
    // child numbering. The same holds for selectionChanged below.
    QAbstractItemView::currentChanged(current, previous);
}

void TExtStringGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    if (QAccessible::isActive()) {
        // One cell stands for the whole change, the first of the indexes; value(0) gives an
        // invalid index when nothing was added or removed.
        TellAccessibility(QAccessible::SelectionAdd, selected.indexes().value(0));
        TellAccessibility(QAccessible::SelectionRemove, deselected.indexes().value(0));
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}
