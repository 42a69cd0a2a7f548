#pragma once
// The pieces of TExtStringGrid that plug into QTableView: the model over the cell store, the
// header that draws the title row and the delegate that draws the cells.
#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QHeaderView>

class TExtStringGrid;

namespace tovan {

class GridCellStore;

// Model rows are the grid's data rows (grid row = model row + 1); columns are the grid's.
class GridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    GridModel(const GridCellStore &store, QObject *parent) : QAbstractTableModel(parent), store_(store) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveColumns;
    using QAbstractTableModel::endRemoveRows;

private:
    const GridCellStore &store_;
};

class MultiTitleHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit MultiTitleHeader(TExtStringGrid &grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TExtStringGrid &grid_;
};

class GridCellDelegate : public QAbstractItemDelegate {
    Q_OBJECT

public:
    explicit GridCellDelegate(TExtStringGrid &grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TExtStringGrid &grid_;
};

}  // namespace tovan
