#pragma once
// The chart of a statistics grid: the amount of each day (or week, month, year) as bars, the
// number of transactions as a line on a second axis. It takes the grid's place while the
// page's 图表 button is down, and follows the grid: a new fill draws the grid's figures, an
// emptied grid empties the chart. Its accessible description lists the figures it shows.
// Qt Charts stays inside this unit.
#include <QWidget>

#include "grid/StatisticsFigures.h"

class QAbstractButton;
class QChart;
class QChartView;
class TExtStringGrid;

namespace tovan {

class StatisticsChart : public QWidget {
    Q_OBJECT

public:
    // In the grid's place, hidden; `toggle` becomes the checkable button that swaps the two.
    StatisticsChart(TExtStringGrid &grid, QAbstractButton &toggle, QWidget *parent);
    ~StatisticsChart() override;

    // The figures of the grid's rows for the period of its query.
    void Follow(const StatisticsColumns &columns, const QDate &first, const QDate &last);
    void Clear();
    // The statistics grid is on show: the button may swap it for the chart (up: the grid).
    void Offer();
    // Another list takes the place: the chart hides and the button waits for the next 统计.
    void Withdraw();

    const StatisticsFigures &Figures() const { return figures_; }
    // What is drawn, for reading the series back.
    QChart *Chart() const { return chart_; }

private:
    void Show(StatisticsFigures figures);
    void Swap(bool chart);

    TExtStringGrid &grid_;
    QAbstractButton &toggle_;
    StatisticsFigures figures_;
    QChart *chart_;
    QChartView *view_;
};

}  // namespace tovan
