#pragma once
// The list control of every page: a grid of text cells with one title row (row 0) and one
// fixed column (column 0), column descriptors, multi-level titles and merged groups.
// Built on QTableView; the texts live in a compact store, never one object per cell.
#include <QAccessible>
#include <QTableView>
#include <string_view>

#include "grid/ColumnProperties.h"
#include "grid/GridCellStore.h"
#include "grid/TitleLayout.h"

class QPainter;

namespace tovan {
class GridModel;
class MultiTitleHeader;
class GridCellDelegate;
}  // namespace tovan

class TExtStringGrid : public QTableView, public tovan::ColumnListener {
    Q_OBJECT

public:
    enum GridOption {
        goFixedVertLine = 0x01,
        goFixedHorzLine = 0x02,
        goVertLine = 0x04,
        goHorzLine = 0x08,
        goRangeSelect = 0x10,
        goRowSizing = 0x20,
        goColSizing = 0x40,
        goRowSelect = 0x80,
    };
    Q_DECLARE_FLAGS(GridOptions, GridOption)

    enum OptionEx { sgoTitle3D = 0x01, sgoFixed3D = 0x02, sgoData3D = 0x04 };
    Q_DECLARE_FLAGS(OptionsEx, OptionEx)

    enum DrawStateFlag { gdSelected = 0x01, gdFocused = 0x02, gdFixed = 0x04 };
    Q_DECLARE_FLAGS(TGridDrawState, DrawStateFlag)

    struct TFixedFont {
        bool UseFixedFont = false;
        QFont FixedFont;
        QColor FontColor = Qt::black;
        bool ParentAlign = false;
        TAlignment AlignHoriz = taLeftJustify;
        TVerticalAlignment AlignVert = vaTop;
    };

    struct TLockedCell {
        QColor BackColor = QColor(0, 128, 0);
        QColor ForeColor = Qt::white;
        QFont LockedFont;
        bool UseLockedFont = false;
    };

    static constexpr int kDefaultRowHeight = 17;

    explicit TExtStringGrid(QWidget *parent = nullptr);
    ~TExtStringGrid() override;

    int ColCount() const { return store_.ColCount(); }
    void SetColCount(int count);
    int RowCount() const { return store_.RowCount(); }
    // Lowering the count drops the texts of the removed rows. A count of 1 leaves only the
    // title row: a grid without data rows.
    void SetRowCount(int count);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    // The same cells as UTF-8, without a conversion: fills from JSON and the export use these.
    std::string_view CellUtf8(int col, int row) const { return store_.Cell(col, row); }
    void SetCellUtf8(int col, int row, std::string_view text);
    const tovan::GridCellStore &CellStore() const { return store_; }

    TExtStringGridColumns &Columns() { return columns_; }
    const TExtStringGridColumns &Columns() const { return columns_; }

    // Empties every cell (title row included) and resets colour, alignment, width and
    // read-only of every column; titles keep caption, alignment and font; RowCount stays.
    void Clear();

    // The focused cell.
    int Row() const;
    void SetRow(int row);
    int Col() const;
    void SetCol(int col);

    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);
    // Height of the title row: computed from the titles while UseMultiTitle is on, otherwise
    // the stored value.
    int TitleRowHeight() const { return titles_.rowHeight; }
    void SetTitleRowHeight(int height);
    const tovan::TitleLayoutResult &TitleLayout() const { return titles_; }

    bool UseMultiTitle() const { return useMultiTitle_; }
    void SetUseMultiTitle(bool on);

    GridOptions Options() const { return options_; }
    void SetOptions(GridOptions options);
    OptionsEx GetOptionsEx() const { return optionsEx_; }
    void SetOptionsEx(OptionsEx options);

    const QColor &Color() const { return color_; }
    void SetColor(const QColor &color);
    const QColor &FixedColor() const { return fixedColor_; }
    void SetFixedColor(const QColor &color);
    // Follows FixedColor until set on its own.
    const QColor &TitleColor() const { return titleColor_; }
    void SetTitleColor(const QColor &color);

    const TFixedFont &FixedFont() const { return fixedFont_; }
    void SetFixedFont(const TFixedFont &fixedFont);
    const TLockedCell &LockedCell() const { return lockedCell_; }
    void SetLockedCell(const TLockedCell &lockedCell);

    void ColumnChanged(int index, tovan::ColumnChange change) override;

signals:
    void OnClick(TExtStringGrid *sender);
    void OnDblClick(TExtStringGrid *sender);
    void OnCellClick(TExtStringGrid *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y,
                     int col, int row);
    void OnFixedCellClick(TExtStringGrid *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y,
                          int col, int row);
    void OnBeforeDrawCell(TExtStringGrid *sender, QPainter *painter, int col, int row, const QRect &rect,
                          TExtStringGrid::TGridDrawState state);
    void OnAfterDrawCell(TExtStringGrid *sender, QPainter *painter, int col, int row, const QRect &rect,
                         TExtStringGrid::TGridDrawState state);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Assistive technology hears of the focused and selected cell by the grid's own numbering
    // of its accessible cells (shown columns only).
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    friend class tovan::MultiTitleHeader;
    friend class tovan::GridCellDelegate;

    void PaintCell(QPainter *painter, const QRect &rect, int col, int row, bool selected) const;
    void PaintTitleSection(QPainter *painter, const QRect &sectionRect, int col) const;
    void TitlePressed(QMouseEvent *event, const QPoint &headerPosition);
    void TitleReleased(QMouseEvent *event, const QPoint &headerPosition);

    void SyncColumns();
    void ApplyWidth(int col);
    void SectionResized(int col, int oldSize, int newSize);
    void RelayoutTitles();
    void ApplyOptions();
    void EnsureCurrentCell();
    void ShowPopupMenu(int col, const QPoint &globalPosition);
    int RowEdgeAt(const QPoint &viewportPosition) const;
    void RepaintCells();
    void TellAccessibility(QAccessible::Event event, const QModelIndex &index);

    tovan::GridCellStore store_;
    TExtStringGridColumns columns_;
    tovan::GridModel *model_;
    tovan::MultiTitleHeader *header_;
    tovan::TitleLayoutResult titles_;
    int defaultRowHeight_ = kDefaultRowHeight;
    int storedTitleHeight_ = kDefaultRowHeight;
    bool useMultiTitle_ = false;
    GridOptions options_;
    OptionsEx optionsEx_;
    QColor color_;
    QColor fixedColor_;
    QColor titleColor_;
    bool titleColorSet_ = false;
    TFixedFont fixedFont_;
    TLockedCell lockedCell_;
    bool applyingWidths_ = false;
    bool internalMove_ = false;
    int sizingRow_ = -1;  // the data row (model index) whose height a drag changes
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TExtStringGrid::GridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TExtStringGrid::OptionsEx)
Q_DECLARE_OPERATORS_FOR_FLAGS(TExtStringGrid::TGridDrawState)
