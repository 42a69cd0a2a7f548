#pragma once
// The figures that a statistics grid shows as a chart: the amount and the number of
// transactions of each day of the period (days without business as zero), read from the
// grid's rows with the total row left out. A period longer than a till screen holds bars
// for is grouped by week, month or year. No widgets: the chart on the pages and the chart in
// the workbook draw the same figures from here.
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "grid/GridCellStore.h"

namespace tovan {

// Where a statistics grid holds what the chart shows. Without an amount column only the
// number of transactions is drawn.
struct StatisticsColumns {
    int day = 1;
    int count = 4;
    int amount = -1;
    QString amountTitle;  // the amount column's title, for the legend and the axis
};

enum class FigureStep { Day, Week, Month, Year };

struct FigureBar {
    QString label;  // as the axis shows it
    QDate first, last;
    std::int64_t amountFen = 0;
    std::int64_t count = 0;
};

struct StatisticsFigures {
    FigureStep step = FigureStep::Day;
    QDate first, last;          // the period drawn
    bool hasAmount = false;
    QString amountTitle;
    std::vector<FigureBar> bars;

    bool Empty() const { return bars.empty(); }
};

// At most this many bars fit a till screen's chart without their labels overlapping.
inline constexpr int kMostBars = 31;
inline const QString kCountTitle = QStringLiteral("笔数");
inline const QString kYuan = QStringLiteral("元");

// The step that keeps the period within kMostBars bars: days, else weeks (from Monday),
// else months, else years.
FigureStep StepFor(const QDate &first, const QDate &last);

// The day of a statistics row: "YYYY-MM-DD" (with or without a time after it) or
// "YYYYMMDD"; an invalid date for anything else (the total row "合计").
QDate RowDay(std::string_view text);

// The data rows of `cells` (rows 1 on) whose day column holds a day; the period [first, last]
// of the query, widened to any day of a row outside it. Empty when no row holds a day.
StatisticsFigures ReadStatisticsFigures(const GridCellStore &cells, const StatisticsColumns &columns, QDate first,
                                        QDate last);

// How the bars are grouped, as the chart's title and description say it: "按日", "按周", …
QString StepName(FigureStep step);

// The text alternative of the chart: the period, the step and every bar's figures.
QString FiguresDescription(const StatisticsFigures &figures);

}  // namespace tovan
