/*
 * Presents a TExtStringGrid to Qt's accessibility as a table of its visible columns. A factory
 * makes the table object for a grid; the table makes cell objects on demand and keeps their ids,
 * while a cell stores just its position and reads text, place and state from the grid when asked.
 * Data rows are numbered one below grid rows, and column positions skip hidden columns although
 * cells hold the grid's own column number. Children run through the titles first, then the data
 * row by row, and child(), indexOfChild() and AccessibleChildIndex() must agree on that order.
 */
#include "grid/GridAccessible.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <unordered_map>

#include "grid/TExtStringGrid.h"

namespace tovan {

namespace {

// One less than the first data row, so that row + 1 is the grid row for titles and data alike.
constexpr int kHeaderRow = -1;

// The grid columns on show, left to right.
std::vector<int> ShownColumns(const TExtStringGrid &grid) {
    std::vector<int> shown;
    for (int c = 0; c < grid.ColCount(); ++c)
        if (grid.Columns()[c].Visible()) shown.push_back(c);
    return shown;
}

// Position of a grid column among the visible ones, or -1 when it is hidden or out of range. With
// column 1 of four hidden, column 3 gives 2 and column 1 gives -1.
int ShownIndex(const TExtStringGrid &grid, int col) {
    if (col < 0 || col >= grid.ColCount() || !grid.Columns()[col].Visible()) return -1;
    int index = 0;
    for (int c = 0; c < col; ++c)
        if (grid.Columns()[c].Visible()) ++index;
    return index;
}

// Grid row 0 holds the titles and is not counted as data.
int DataRows(const TExtStringGrid &grid) { return grid.RowCount() - 1; }

// A caption "A|B" is read as its levels, top first.
QString HeaderText(const TExtStringGrid &grid, int col) {
    // "Amount|Paid" is read out as "Amount Paid".
    return grid.Columns()[col].Title().Caption().split(QLatin1Char('|')).join(QLatin1Char(' '));
}

class GridAccessible;

// A data cell (row from 0) or, with row kHeaderRow, the column's title.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(TExtStringGrid *grid, int row, int col) : grid_(grid), row_(row), col_(col) {}

    // A cell object can outlive its grid, its row or the showing of its column, so the other
    // methods ask here first. The column range is tested before Columns() is indexed, since that
    // throws when out of range.
    bool isValid() const override {
        return grid_ && col_ < grid_->ColCount() && grid_->Columns()[col_].Visible() && row_ < DataRows(*grid_);
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        // Cells() counts the title row, hence the + 1.
        return row_ == kHeaderRow ? HeaderText(*grid_, col_) : grid_->Cells(col_, row_ + 1);
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        QHeaderView *header = grid_->horizontalHeader();
        if (row_ == kHeaderRow) {
            // Section positions are relative to the header's viewport and move with horizontal
            // scrolling, so they are mapped from that viewport and not from the grid's.
            const QRect section(header->sectionViewportPosition(col_), 0, header->sectionSize(col_), header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        const QRect cell = grid_->visualRect(grid_->model()->index(row_, col_));
        return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return row_ == kHeaderRow ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        if (row_ == kHeaderRow) return s;
        s.selectable = true;
        s.selected = isSelected();
        s.focusable = true;
        const QModelIndex current = grid_->currentIndex();
        s.focused = grid_->hasFocus() && current.row() == row_ && current.column() == col_;
        const QRect cell = grid_->visualRect(grid_->model()->index(row_, col_));
        // A cell scrolled out of view stays valid and is just marked as offscreen.
        s.offscreen = !grid_->viewport()->rect().intersects(cell);
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        // Titles do not offer the cell interface; indexOfChild() therefore has to find them in
        // another way.
        return type == QAccessible::TableCellInterface && row_ != kHeaderRow
                   ? static_cast<QAccessibleTableCellInterface *>(this)
                   : nullptr;
    }

    bool isSelected() const override {
        return isValid() && row_ != kHeaderRow && grid_->selectionModel()->isSelected(grid_->model()->index(row_, col_));
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return grid_ ? ShownIndex(*grid_, col_) : -1; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    // Becomes null when the grid is destroyed, which is what the null checks above rely on.
    QPointer<TExtStringGrid> grid_;
    int row_, col_;
};

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(TExtStringGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // The cells are registered with QAccessible and would stay there after the table is gone.
    ~GridAccessible() override { Forget(); }

    TExtStringGrid *Grid() const { return static_cast<TExtStringGrid *>(widget()); }

    // The interface of one cell (or title), made on first asking and kept until the rows change.
    QAccessibleInterface *Cell(int row, int col) const {
        TExtStringGrid *grid = Grid();
        if (row < kHeaderRow || row >= DataRows(*grid) || col < 0 || col >= grid->ColCount() ||
            !grid->Columns()[col].Visible())
            return nullptr;
        // The row goes above the low 16 bits and the column into them, so keys stay distinct for
        // columns below 65536. Title 3 has key 3; data row 2, column 3 has 3 * 65536 + 3 = 196611.
        const qint64 key = (static_cast<qint64>(row + 1) << 16) | col;
        const auto found = cells_.find(key);
        if (found != cells_.end()) return QAccessible::accessibleInterface(found->second);
        auto *cell = new GridCellAccessible(grid, row, col);
        // Registering hands the object over to QAccessible, so the id is kept here and Forget()
        // deletes through it.
        cells_.emplace(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override {
        const int shown = static_cast<int>(ShownColumns(*Grid()).size());
        // The + 1 is the row of titles: 3 visible columns and 10 data rows make 33 children.
        return shown * (DataRows(*Grid()) + 1);
    }
    QAccessibleInterface *child(int index) const override {
        const std::vector<int> shown = ShownColumns(*Grid());
        const int width = static_cast<int>(shown.size());
        // The zero width must be caught before the division below; an index past the end is
        // refused by Cell(), as its row is too large.
        if (index < 0 || width == 0) return nullptr;
        // With 3 visible columns, child 8 is data row 8 / 3 - 1 = 1 at position 8 % 3 = 2.
        return Cell(index / width - 1, shown[static_cast<size_t>(index % width)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        if (!child || child->parent() != this) return -1;
        if (child->role() == QAccessible::ColumnHeader) {
            // Comparing pointers works because Cell() returns the same object for a title until
            // Forget() runs.
            for (int i = 0; i < columnCount(); ++i)
                if (Cell(kHeaderRow, ShownColumns(*Grid())[static_cast<size_t>(i)]) == child) return i;
            return -1;
        }
        auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        if (!cell) return -1;
        // The reverse of child(): data row 1 at position 2 of 3 gives (1 + 1) * 3 + 2 = 8.
        return (cell->rowIndex() + 1) * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        TExtStringGrid *grid = Grid();
        QHeaderView *header = grid->horizontalHeader();
        const QPoint inHeader = header->viewport()->mapFromGlobal(QPoint(x, y));
        // Right of the last section logicalIndexAt() gives -1, which Cell() turns into null.
        if (header->viewport()->rect().contains(inHeader)) return Cell(kHeaderRow, header->logicalIndexAt(inHeader));
        const QModelIndex index = grid->indexAt(grid->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        const QModelIndex current = Grid()->currentIndex();
        return Grid()->hasFocus() && current.isValid() ? Cell(current.row(), current.column()) : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override {
        const std::vector<int> shown = ShownColumns(*Grid());
        // Row -1 would reach the titles through Cell(), so it is refused here: table rows are data
        // rows only.
        if (row < 0 || column < 0 || column >= static_cast<int>(shown.size())) return nullptr;
        // The caller counts visible columns; with column 1 hidden, position 1 is grid column 2.
        return Cell(row, shown[static_cast<size_t>(column)]);
    }
    QString columnDescription(int column) const override {
        const std::vector<int> shown = ShownColumns(*Grid());
        if (column < 0 || column >= static_cast<int>(shown.size())) return {};
        return HeaderText(*Grid(), shown[static_cast<size_t>(column)]);
    }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return static_cast<int>(ShownColumns(*Grid()).size()); }
    int rowCount() const override { return DataRows(*Grid()); }

    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface *> selectedCells() const override {
        QList<QAccessibleInterface *> cells;
        for (const QModelIndex &index : Grid()->selectionModel()->selectedIndexes())
            if (QAccessibleInterface *cell = Cell(index.row(), index.column())) cells << cell;
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    // A grid without whole-row selection selects the focused cell: its row is the selected one.
    QList<int> selectedRows() const override {
        QList<int> rows;
        // Whole-row selection yields an index for several columns of the same row, so repeated
        // rows are skipped; the selection model promises no order, hence the sort.
        for (const QModelIndex &index : Grid()->selectionModel()->selectedIndexes())
            if (!rows.contains(index.row())) rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    // One selected cell is enough for the row to count, in keeping with selectedRows().
    bool isRowSelected(int row) const override { return Grid()->selectionModel()->rowIntersectsSelection(row, {}); }
    // Selecting a row moves the grid's current row there, as a click does.
    bool selectRow(int row) override {
        if (row < 0 || row >= rowCount()) return false;
        // SetRow() takes a grid row, one more than the data row.
        Grid()->SetRow(row + 1);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // Rows or columns came or went: the cells made so far may stand for other places now.
    void modelChange(QAccessibleTableModelChangeEvent *) override { Forget(); }

private:
    // Deletes the cell objects themselves, so pointers handed out by Cell() before this must not
    // be used afterwards.
    void Forget() {
        for (const auto &[key, id] : cells_) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // Mutable because Qt's queries are const, yet the first question about a cell has to create
    // it.
    mutable std::unordered_map<qint64, QAccessible::Id> cells_;
};

// Defined down here because it calls Cell(), which needs the full GridAccessible type.
QList<QAccessibleInterface *> GridCellAccessible::columnHeaderCells() const {
    if (!grid_) return {};
    // The cast holds because GridFactory makes a GridAccessible for a grid.
    auto *table = static_cast<GridAccessible *>(QAccessible::queryAccessibleInterface(grid_.data()));
    if (QAccessibleInterface *header = table->Cell(kHeaderRow, col_)) return {header};
    return {};
}

// Returns null for other objects, which leaves them to Qt's other factories.
QAccessibleInterface *GridFactory(const QString &, QObject *object) {
    if (auto *grid = qobject_cast<TExtStringGrid *>(object)) return new GridAccessible(grid);
    return nullptr;
}

}  // namespace

void InstallGridAccessible() {
    // The static's initialiser runs once, even with several threads calling, so further calls
    // install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(GridFactory);
        return true;
    }();
    (void)installed;
}

int AccessibleChildIndex(const TExtStringGrid &grid, const QModelIndex &index) {
    // An invalid model index has column -1 and so also ends in -1.
    const int shown = ShownIndex(grid, index.column());
    if (shown < 0) return -1;
    // Must match indexOfChild(): with 3 visible columns the first data cell is child 3, right
    // after the titles 0 to 2.
    return (index.row() + 1) * static_cast<int>(ShownColumns(grid).size()) + shown;
}

}  // namespace tovan
