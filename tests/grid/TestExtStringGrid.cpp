// TExtStringGrid as the pages use it: a real widget, shown offscreen, clicked and painted.
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "grid/TExtStringGrid.h"

// Builds a fresh TExtStringGrid in each test, changes it through its setters or through mouse
// events, then reads back its properties, signals, pixels or accessible table. Grid row 0 is the
// title row, which is drawn by the horizontal header and is absent from the model, so grid row r
// is model row r - 1. The pixel tests take a picture of the whole widget and convert header or
// viewport points into its coordinates before reading a colour. No state is shared between tests,
// so they do not depend on each other's order.
class TestExtStringGrid : public QObject {
    Q_OBJECT

private:
    // A grid set up the way the list pages set theirs.
    std::unique_ptr<TExtStringGrid> ShownGrid(int cols, int rows) {
        // The caller owns the grid, so it is destroyed when the test returns, also when a failed
        // check returns early.
        auto grid = std::make_unique<TExtStringGrid>();
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        // The two options are added to the ones the grid starts with; assigning them alone would
        // drop those defaults.
        grid->SetOptions(grid->Options() | TExtStringGrid::goRowSelect | TExtStringGrid::goColSizing);
        grid->SetUseMultiTitle(true);
        grid->resize(640, 360);
        grid->show();
        // A window that is not exposed only leaves a warning in the log; the test still runs with
        // the grid it gets.
        if (!QTest::qWaitForWindowExposed(grid.get())) qWarning("grid not exposed");
        return grid;
    }

    // Centre of cell (col, row) in the coordinates of the grid's viewport.
    static QPoint CellCentre(const TExtStringGrid &grid, int col, int row) {
        // Meant for data rows only: row 1 becomes model row 0, while row 0 would ask for model row
        // -1 and get an invalid index.
        return grid.visualRect(grid.model()->index(row - 1, col)).center();
    }

    // Renders the widget with its header and viewport at once, whether or not a repaint is
    // pending, so setters called just before are already visible in the image.
    static QImage Grab(TExtStringGrid &grid) { return grid.grab().toImage(); }

    // One title level: its line of text plus 4, at least the default row height.
    static int LevelHeight(const TExtStringGrid &grid, int col) {
        // A font 15 pixels high gives 19; one 12 pixels high gives 16, which is raised to 17.
        return std::max(QFontMetrics(grid.Columns()[col].Title().Font()).height() + 4, 17);
    }

    // The image starts at the grid's own top left corner, while header and viewport points start
    // at the child's, so the child's offset has to be added before a pixel is read.
    static QPoint InGrab(TExtStringGrid &grid, QWidget *child, QPoint point) { return child->mapTo(&grid, point); }

private slots:
    // Needs no shown window: the counts and default sizes hold from construction. The descriptor
    // list must follow the column count both ways, growing to 11 with new entries at the default
    // width 64 and shrinking to 3 together with the model.
    void startsWithFiveByFiveAndOneDescriptorPerColumn() {
        TExtStringGrid grid;
        QCOMPARE(grid.ColCount(), 5);
        QCOMPARE(grid.RowCount(), 5);
        QCOMPARE(grid.Columns().Count(), 5);
        QCOMPARE(grid.columnWidth(3), 64);
        QCOMPARE(grid.rowHeight(0), 17);
        grid.SetColCount(11);
        QCOMPARE(grid.Columns().Count(), 11);
        QCOMPARE(grid.Columns()[10].Width(), 64);
        grid.SetColCount(3);
        QCOMPARE(grid.Columns().Count(), 3);
        QCOMPARE(grid.model()->columnCount(), 3);
    }

    void clearEmptiesCellsAndResetsLookButKeepsTitles() {
        auto grid = ShownGrid(4, 6);
        // The checks after Clear read through this same reference, so they rely on Clear resetting
        // the descriptor in place and not replacing it.
        TColumnProperties &column = grid->Columns()[2];
        column.Title().SetCaption(QStringLiteral("交易时间"));
        column.Title().SetAlignment(taCenter);
        column.SetWidth(180);
        column.SetHAlign(taRightJustify);
        column.SetVAlign(vaBottom);
        column.SetColor(Qt::yellow);
        column.SetReadOnly(true);
        column.SetWordWrap(true);
        column.SetGroupIndex(1);
        // Hidden first and widened afterwards, so that 120 is only a remembered width when Clear
        // runs.
        grid->Columns()[3].SetVisible(false);
        grid->Columns()[3].SetWidth(120);
        // The text of cell (2, 0) and the column's caption are stored apart: Clear empties the
        // first and leaves the second.
        grid->SetCells(2, 0, QStringLiteral("title text"));
        grid->SetCells(2, 5, QStringLiteral("data"));

        grid->Clear();

        // Clear empties the rows without removing them.
        QCOMPARE(grid->RowCount(), 6);
        QCOMPARE(grid->Cells(2, 0), QString());
        QCOMPARE(grid->Cells(2, 5), QString());
        QCOMPARE(column.Width(), 64);
        QCOMPARE(grid->columnWidth(2), 64);
        QCOMPARE(column.HAlign(), taLeftJustify);
        QCOMPARE(column.VAlign(), vaTop);
        QCOMPARE(column.color(), QApplication::palette().color(QPalette::Base));
        QVERIFY(!column.ReadOnly());
        QCOMPARE(column.Title().Caption(), QStringLiteral("交易时间"));
        QCOMPARE(column.Title().Alignment(), taCenter);
        QVERIFY(column.WordWrap());
        QCOMPARE(column.GroupIndex(), 1);
        // A hidden column stays hidden and remembers the default width for when it shows again.
        QVERIFY(grid->isColumnHidden(3));
        grid->Columns()[3].SetVisible(true);
        QCOMPARE(grid->columnWidth(3), 64);
    }

    // The row count includes the title row, so 2 leaves a single model row. Growing back to 10
    // must bring empty rows: only the texts of rows 0 and 1, which were never removed, may still
    // be there.
    void loweringRowCountDropsTheRemovedTexts() {
        auto grid = ShownGrid(3, 10);
        for (int row = 0; row < 10; ++row) grid->SetCells(1, row, QString::number(row));
        grid->SetRowCount(2);
        QCOMPARE(grid->model()->rowCount(), 1);
        grid->SetRowCount(10);
        QCOMPARE(grid->Cells(1, 0), QStringLiteral("0"));
        QCOMPARE(grid->Cells(1, 1), QStringLiteral("1"));
        for (int row = 2; row < 10; ++row) QCOMPARE(grid->Cells(1, row), QString());
    }

    void widthSetWhileHiddenIsUsedWhenShownAgain() {
        auto grid = ShownGrid(4, 3);
        TColumnProperties &column = grid->Columns()[2];
        column.SetVisible(false);
        // While the column is hidden the width goes into the descriptor only; the view gives the
        // column no space until it is visible again.
        column.SetWidth(100);
        QVERIFY(grid->isColumnHidden(2));
        QCOMPARE(column.Width(), 100);
        // Column 3 must start right where column 1 ends, 64 pixels after column 1 starts, because
        // hidden column 2 adds nothing between them.
        const int right = grid->columnViewportPosition(3);
        QCOMPARE(right, grid->columnViewportPosition(1) + 64);  // takes no space
        column.SetVisible(true);
        QCOMPARE(grid->columnWidth(2), 100);
        QCOMPARE(grid->columnViewportPosition(3), grid->columnViewportPosition(2) + 100);
    }

    void aWidthDraggedInTheTitleRowBecomesTheColumnsWidth() {
        auto grid = ShownGrid(4, 3);
        // Resizing the section makes the header send the same signal as a drag with the mouse, and
        // the descriptor has to pick the new width up from there.
        grid->horizontalHeader()->resizeSection(1, 150);
        QCOMPARE(grid->Columns()[1].Width(), 150);
        // Width 0 and hidden are separate states: the column takes no space but still counts as
        // visible.
        grid->Columns()[1].SetWidth(0);
        QCOMPARE(grid->columnWidth(1), 0);
        QVERIFY(!grid->isColumnHidden(1));
    }

    void rowsAreSizedByDraggingTheirEdgeInTheFixedColumn() {
        auto grid = ShownGrid(3, 5);
        grid->SetOptions(grid->Options() | TExtStringGrid::goRowSizing);
        QSignalSpy cells(grid.get(), &TExtStringGrid::OnFixedCellClick);
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        // One pixel below the first data row's fixed cell, which the grid takes as that row's
        // lower edge.
        const QPoint edge(first.center().x(), first.bottom() + 1);
        // Each event carries its own button state, with the left button held during the move and
        // no button left after the release. sendEvent delivers at once, so the row height can be
        // checked straight after the last call.
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(grid->viewport(), &event);
        };
        send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
        send(QEvent::MouseMove, edge + QPoint(0, 23), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, edge + QPoint(0, 23), Qt::NoButton);
        // The row grows by the distance dragged, from 17 to 40, and the row below keeps its
        // height.
        QCOMPARE(grid->rowHeight(0), 17 + 23);
        QCOMPARE(grid->rowHeight(1), 17);
        QCOMPARE(cells.count(), 0);  // a drag on the edge is not a click on the cell
        // Without the option the same drag leaves the rows alone.
        grid->SetOptions(grid->Options() & ~TExtStringGrid::GridOptions(TExtStringGrid::goRowSizing));
        // Measured only now, because the first drag pushed this row down by 23 pixels. With row
        // sizing on, the 29 pixel drag that follows would make it 46 high.
        const QRect second = grid->visualRect(grid->model()->index(1, 0));
        send(QEvent::MouseButtonPress, {second.center().x(), second.bottom() + 1}, Qt::LeftButton);
        send(QEvent::MouseMove, {second.center().x(), second.bottom() + 30}, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {second.center().x(), second.bottom() + 30}, Qt::NoButton);
        QCOMPARE(grid->rowHeight(1), 17);
    }

    void levelsSharedByAdjacentColumnsAreDrawnAsOneTitleCell() {
        auto grid = ShownGrid(4, 3);
        grid->SetTitleColor(QColor(135, 206, 235));
        // The bar splits a caption into levels, top first. Columns 1 and 2 share "A" on the upper
        // level and differ on the lower one.
        grid->Columns()[1].Title().SetCaption(QStringLiteral("A|B"));
        grid->Columns()[2].Title().SetCaption(QStringLiteral("A|C"));
        grid->Columns()[3].Title().SetCaption(QStringLiteral("D"));
        // Indexed by column, then by level with 0 on top; the entry for "A" names the first and
        // last column it spans, here 1 and 2.
        const auto &layout = grid->TitleLayout();
        QCOMPARE(layout.columns[1][0].firstColumn, 1);
        QCOMPARE(layout.columns[1][0].lastColumn, 2);
        const int level = LevelHeight(*grid, 1);
        // The caption with the most levels sets the height of the whole row, and the header widget
        // must have the same height.
        QCOMPARE(grid->TitleRowHeight(), 2 * level);
        QCOMPARE(grid->horizontalHeader()->height(), 2 * level);

        // Where columns 1 and 2 meet, the upper level runs on without a frame line; the lower
        // level and the plain title next to it have their frames.
        const QImage image = Grab(*grid);
        QHeaderView *header = grid->horizontalHeader();
        const int boundary = header->sectionViewportPosition(2) - 1;  // last pixel of column 1
        // 8 pixels down is inside the upper level, which is at least 17 high; adding one level
        // height gives the same spot in the lower level.
        const QPoint upper = InGrab(*grid, header->viewport(), {boundary, 8});
        const QPoint lower = InGrab(*grid, header->viewport(), {boundary, level + 8});
        const QPoint plain = InGrab(*grid, header->viewport(), {header->sectionViewportPosition(3) - 1, 8});
        QCOMPARE(image.pixelColor(upper), QColor(135, 206, 235));
        QCOMPARE(image.pixelColor(lower), QColor(Qt::black));
        QCOMPARE(image.pixelColor(plain), QColor(Qt::black));
    }

    void titleRowHeightFollowsWidthsWhileMultiTitleIsOn() {
        auto grid = ShownGrid(3, 3);
        grid->Columns()[1].Title().SetCaption(QStringLiteral("a caption far longer than its column"));
        // At the default width of 64 the caption breaks into several lines, which makes the row
        // higher than one line needs.
        const int wrapped = grid->TitleRowHeight();
        QVERIFY2(wrapped > 17, qPrintable(QString::number(wrapped)));
        // At 600 the caption fits on one line, so the row falls back to one level. Returning to 64
        // must give exactly the earlier height: it depends on the current widths, not on the
        // largest height reached.
        grid->Columns()[1].SetWidth(600);
        QCOMPARE(grid->TitleRowHeight(), LevelHeight(*grid, 1));
        grid->Columns()[1].SetWidth(64);
        QCOMPARE(grid->TitleRowHeight(), wrapped);

        // Off: the row keeps its stored height whatever the captions need.
        grid->SetUseMultiTitle(false);
        grid->SetTitleRowHeight(22);
        // Narrower than before, so the long caption would need even more lines, yet the stored 22
        // must stay.
        grid->Columns()[1].SetWidth(30);
        QCOMPARE(grid->TitleRowHeight(), 22);
        QCOMPARE(grid->horizontalHeader()->height(), 22);
    }

    void equalCellsOfAGroupedColumnAreDrawnAsOneCell() {
        auto grid = ShownGrid(3, 4);
        grid->Columns()[1].SetGroupIndex(1);
        // Both columns get the same equal texts, so the grouping of column 1 is the only
        // difference between them.
        for (int col : {1, 2}) {
            grid->SetCells(col, 1, QStringLiteral("同"));
            grid->SetCells(col, 2, QStringLiteral("同"));
        }
        // Moves the selected row away from rows 1 and 2, whose pixels are compared with the plain
        // background below.
        grid->SetRow(3);
        const QImage image = Grab(*grid);
        const QRect grouped = grid->visualRect(grid->model()->index(0, 1));
        const QRect plain = grid->visualRect(grid->model()->index(0, 2));
        const QColor window = QApplication::palette().color(QPalette::Base);
        // The line under row 1 is missing in the grouped column only.
        const QPoint groupedBottom = InGrab(*grid, grid->viewport(), {grouped.center().x(), grouped.bottom()});
        const QPoint plainBottom = InGrab(*grid, grid->viewport(), {plain.center().x() + 10, plain.bottom()});
        QCOMPARE(image.pixelColor(groupedBottom), window);
        // Only a difference from the background is asked for, so the test does not depend on the
        // exact line colour.
        QVERIFY(image.pixelColor(plainBottom) != window);
    }

    void clicksMoveTheSelectionAndReportTheCell() {
        auto grid = ShownGrid(4, 6);
        QSignalSpy clicks(grid.get(), &TExtStringGrid::OnClick);
        QSignalSpy cells(grid.get(), &TExtStringGrid::OnCellClick);
        QSignalSpy fixed(grid.get(), &TExtStringGrid::OnFixedCellClick);
        QSignalSpy doubles(grid.get(), &TExtStringGrid::OnDblClick);

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(*grid, 2, 3));
        QCOMPARE(grid->Row(), 3);
        QCOMPARE(grid->Col(), 2);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(cells.count(), 1);
        // In the recorded signal arguments, 1 is the mouse button, 5 the column and 6 the row.
        QCOMPARE(cells[0][5].toInt(), 2);
        QCOMPARE(cells[0][6].toInt(), 3);
        QCOMPARE(cells[0][1].value<Qt::MouseButton>(), Qt::LeftButton);

        // Whole rows are selected.
        const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
        // One index for each of the 4 columns, all in model row 2, which is grid row 3.
        QCOMPARE(selected.size(), 4);
        for (const QModelIndex &index : selected) QCOMPARE(index.row(), 2);

        // The fixed column reports its cell and leaves the selection where it was.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(*grid, 0, 5));
        QCOMPARE(fixed.count(), 1);
        QCOMPARE(fixed[0][5].toInt(), 0);
        QCOMPARE(fixed[0][6].toInt(), 5);
        QCOMPARE(grid->Row(), 3);

        // The title row reports row 0.
        QHeaderView *header = grid->horizontalHeader();
        // 20 pixels into the section keeps the press away from the section edges, where the header
        // would start a resize instead.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, {header->sectionViewportPosition(1) + 20, 5});
        QCOMPARE(fixed.count(), 2);
        QCOMPARE(fixed[1][5].toInt(), 1);
        QCOMPARE(fixed[1][6].toInt(), 0);

        // A simulated double click also contains ordinary presses, so the cell signal is checked
        // by its last entry and not by its count.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(*grid, 1, 4));
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(grid->Row(), 4);
        QCOMPARE(cells.last()[6].toInt(), 4);
    }

    void moving_by_program_reports_a_click_but_refills_do_not() {
        auto grid = ShownGrid(3, 5);
        QSignalSpy clicks(grid.get(), &TExtStringGrid::OnClick);
        grid->SetRow(4);
        QCOMPARE(clicks.count(), 1);
        // Row 4 disappears here, so the current row has to move to row 1, the only data row left.
        // That move, like the clearing and the growth to 8 rows, must send no click, and row 1
        // stays current.
        grid->SetRowCount(2);
        grid->Clear();
        grid->SetRowCount(8);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(grid->Row(), 1);
    }

    void readOnlyCellsAreDrawnAsLocked() {
        auto grid = ShownGrid(3, 4);
        grid->Columns()[2].SetReadOnly(true);
        // Selects another row, so that the selection colour does not cover the cells being
        // compared. The cells are empty, so no text crosses their centre pixels either.
        grid->SetRow(3);
        const QImage image = Grab(*grid);
        const QPoint locked = InGrab(*grid, grid->viewport(), CellCentre(*grid, 2, 1));
        const QPoint open = InGrab(*grid, grid->viewport(), CellCentre(*grid, 1, 1));
        QCOMPARE(image.pixelColor(locked), grid->LockedCell().BackColor);
        QCOMPARE(image.pixelColor(open), QApplication::palette().color(QPalette::Base));
    }

    void wordWrapAndAutoColWidthAreOpposites() {
        TExtStringGrid grid;
        TColumnProperties &column = grid.Columns()[1];
        // Automatic width is on by default. Switching either property on must switch the other
        // off, so both can never be on after these calls.
        QVERIFY(column.AutoColWidth());
        column.SetWordWrap(true);
        QVERIFY(!column.AutoColWidth());
        column.SetAutoColWidth(true);
        QVERIFY(!column.WordWrap());
    }

    void rightClickShowsTheColumnsPopupMenu() {
        auto grid = ShownGrid(3, 4);
        QMenu menu;
        menu.addAction(QStringLiteral("复制"));
        grid->Columns()[2].SetPopupMenu(&menu);
        // Column 1 has no menu of its own, so the click there must not open the one set on column
        // 2.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, CellCentre(*grid, 1, 1));
        QVERIFY(!menu.isVisible());
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, CellCentre(*grid, 2, 1));
        // Checked right after the click returns, so the grid has to open the menu without waiting
        // for it to close; a blocking call would hold the test here.
        QVERIFY(menu.isVisible());
        menu.close();
    }

    void drawEventsSurroundEveryCell() {
        auto grid = ShownGrid(3, 3);
        QList<QPoint> before;
        int after = 0;
        // Connected after the grid is shown and with no event loop running before the grab, so the
        // paints of showing it are not counted and a single paint gives the numbers below.
        connect(grid.get(), &TExtStringGrid::OnBeforeDrawCell, this,
                [&](TExtStringGrid *, QPainter *, int col, int row, const QRect &, TExtStringGrid::TGridDrawState) {
                    before << QPoint(col, row);
                });
        connect(grid.get(), &TExtStringGrid::OnAfterDrawCell, this,
                [&](TExtStringGrid *, QPainter *, int, int, const QRect &, TExtStringGrid::TGridDrawState) { ++after; });
        grid->grab();
        // All cells fit into the 640 by 360 window, so none is skipped. The fixed column is
        // included, as (0, 1) shows, and the title row is not.
        QCOMPARE(before.size(), 6);  // 3 columns x 2 data rows
        QVERIFY(before.contains(QPoint(0, 1)));
        QVERIFY(before.contains(QPoint(2, 2)));
        QCOMPARE(after, 6);
    }

    // What a screen reader is given: the shown columns with their titles as headers, the data
    // rows, each cell's text, the selected row; a new fill numbers the cells anew.
    void readsAsATableOfItsShownColumns() {
        auto grid = ShownGrid(4, 4);
        const QStringList titles{QStringLiteral("序号"), QStringLiteral("金额|订单金额"), QStringLiteral("隐藏"),
                                 QStringLiteral("笔数")};
        for (int c = 0; c < 4; ++c) grid->Columns()[c].Title().SetCaption(titles[c]);
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 4; ++c) grid->SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
        // From here on the accessible columns 0, 1 and 2 are grid columns 0, 1 and 3.
        grid->Columns()[2].SetVisible(false);
        grid->SetRow(2);

        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid.get());
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleTableInterface *t = table->tableInterface();
        QCOMPARE(t->columnCount(), 3);
        QCOMPARE(t->rowCount(), 3);
        // The levels of a caption are read out with a space in place of the bar.
        QCOMPARE(t->columnDescription(1), QStringLiteral("金额 订单金额"));
        // Accessible row 0 is grid row 1 and accessible column 2 is grid column 3, hence "3/1".
        QCOMPARE(t->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("3/1"));
        QCOMPARE(t->cellAt(0, 2)->role(), QAccessible::Cell);
        QAccessibleTableCellInterface *cell = t->cellAt(1, 1)->tableCellInterface();
        QCOMPARE(cell->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("金额 订单金额"));
        QCOMPARE(cell->columnHeaderCells().value(0)->role(), QAccessible::ColumnHeader);
        // Grid row 2 is accessible row 1, since the title row is not counted.
        QCOMPARE(t->selectedRows(), QList<int>{1});
        QVERIFY(cell->isSelected());
        // Column 3 is past the three shown columns and must give null, not the hidden column's
        // cell.
        QVERIFY(!t->cellAt(0, 3));
        // Children run row by row with the titles first: 3 shown columns times 1 title row plus 3
        // data rows. Child 5 is therefore the third cell of the first data row, and indexOfChild
        // must invert child for all 12.
        QCOMPARE(table->childCount(), 3 * 4);
        for (int i = 0; i < table->childCount(); ++i) QCOMPARE(table->indexOfChild(table->child(i)), i);
        QCOMPARE(table->child(0)->text(QAccessible::Name), QStringLiteral("序号"));
        QCOMPARE(table->child(3 + 2)->text(QAccessible::Name), QStringLiteral("3/1"));

        // The table interface fetched earlier is used again after the row count changes, so it
        // must read the grid's present rows. A cell of a removed row gives null, and selecting
        // accessible row 0 makes grid row 1 current.
        grid->SetRowCount(2);
        QCOMPARE(t->rowCount(), 1);
        QVERIFY(!t->cellAt(1, 0));
        QVERIFY(t->selectRow(0));
        QCOMPARE(grid->Row(), 1);
    }

    void screenshotOfAFilledGridWithTwoLevelTitles() {
        auto grid = ShownGrid(7, 9);
        grid->SetColor(QColor(135, 206, 235));
        grid->SetFixedColor(QColor(135, 206, 235));
        const QStringList captions = {QStringLiteral("序号"),       QStringLiteral("交易时间"),
                                      QStringLiteral("金额|订单金额"), QStringLiteral("金额|优惠金额"),
                                      QStringLiteral("金额|实收"),   QStringLiteral("门店信息"),
                                      QStringLiteral("备注")};
        // One width for each caption, in the same order, as the loop indexes both with c. They add
        // up to 590, so all the columns fit into the 640 wide grid.
        const int widths[] = {40, 140, 70, 70, 60, 90, 120};
        for (int c = 0; c < captions.size(); ++c) {
            grid->Columns()[c].Title().SetCaption(captions[c]);
            grid->Columns()[c].SetWidth(widths[c]);
        }
        grid->Columns()[2].Title().SetAlignment(taCenter);
        grid->Columns()[2].SetHAlign(taRightJustify);
        grid->Columns()[3].SetHAlign(taRightJustify);
        grid->Columns()[4].SetHAlign(taRightJustify);
        grid->Columns()[5].SetGroupIndex(1);
        grid->Columns()[6].SetEndEllipsis(true);
        for (int row = 1; row < 9; ++row) {
            grid->SetCells(0, row, QString::number(row - 1));
            grid->SetCells(1, row, QStringLiteral("2026-12-18 10:%1:05").arg(row, 2, 10, QLatin1Char('0')));
            // The amounts agree with each other: row 3 shows 36.00, less 0.50, giving 35.50.
            grid->SetCells(2, row, QStringLiteral("%1.00").arg(row * 12));
            grid->SetCells(3, row, QStringLiteral("0.50"));
            grid->SetCells(4, row, QStringLiteral("%1.50").arg(row * 12 - 1));
            // Rows 1 to 3 and rows 4 to 8 hold equal texts, so the grouped column shows two merged
            // cells.
            grid->SetCells(5, row, row < 4 ? QStringLiteral("桐湾一店") : QStringLiteral("桐湾二店"));
            grid->SetCells(6, row, QStringLiteral("备注 & a remark that does not fit"));
        }
        // Puts the selected row inside the first merged cell, so the picture shows both together.
        grid->SetRow(2);
        // SCREENSHOT_DIR has to be defined by the build as a string literal, because it is joined
        // to the file name at compile time. The directory must already exist: save does not create
        // it and returns false, which fails the test.
        const QString path = QStringLiteral(SCREENSHOT_DIR "/grid-two-level-titles.png");
        QVERIFY(grid->grab().save(path));
        // A lower bound only, since a caption that wraps in its narrow column may need more than
        // one line per level. It comes after the save, so the picture is there to look at even if
        // this check fails.
        QVERIFY(grid->TitleRowHeight() >= 2 * LevelHeight(*grid, 2));
    }
};

// Supplies a main function that creates the QApplication and runs the private slots as tests. The
// moc include after it is needed because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TestExtStringGrid)
#include "TestExtStringGrid.moc"
