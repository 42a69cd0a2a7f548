#include "grid/StatisticsChart.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVBoxLayout>
#include <cmath>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "grid/TExtStringGrid.h"

namespace tovan {

namespace {

const QString kEmptyTitle = QStringLiteral("统计图表");
const QColor kBarColor(0x2d, 0x7d, 0xd2);
const QColor kLineColor(0xe0, 0x6c, 0x1f);
// Room the value axes and the chart's margins take from the width of the bars.
constexpr int kAxesWidth = 90;
constexpr int kLabelPadding = 6;
// A bar of a short period stays a bar, not a wall.
constexpr double kWidestBar = 48;

QFont SizedFont(int pixels, bool bold = false) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The axes carry no titles: the legend names each series, and each axis's labels take its
// series' colour, so a month of bars keeps the width for itself. A count axis of a few
// transactions has a tick per whole number, never halves; amounts of ten yuan and more go
// without decimals. Refunds make negative amounts: the axis then reaches below zero.
QValueAxis *ValueAxis(const QColor &color, double low, double top, bool whole) {
    auto *axis = new QValueAxis;
    axis->setLabelsFont(SizedFont(12));
    axis->setLabelsColor(color);
    axis->setLabelFormat(QString::fromLatin1(whole || std::max(top, -low) >= 10 ? "%.0f" : "%.2f"));
    axis->setTruncateLabels(false);
    constexpr int kWholeTicks = 8;
    constexpr double kHeadroom = 1.1;   // the highest bar or point stays below the top line
    top *= kHeadroom;
    low *= kHeadroom;
    if (whole && low == 0 && top < kWholeTicks) {
        const int ticks = std::max(static_cast<int>(std::ceil(top)), 1);
        axis->setRange(0, ticks);
        axis->setTickCount(ticks + 1);
        return axis;
    }
    axis->setRange(low, top > low ? top : low + 1);
    axis->applyNiceNumbers();
    return axis;
}

// The chart reads as a chart to assistive technology, its description being the figures.
QAccessibleInterface *ChartAccessible(const QString &, QObject *object) {
    if (auto *chart = qobject_cast<StatisticsChart *>(object)) return new QAccessibleWidget(chart, QAccessible::Chart);
    return nullptr;
}

}  // namespace

StatisticsChart::StatisticsChart(TExtStringGrid &grid, QAbstractButton &toggle, QWidget *parent)
    : QWidget(parent), grid_(grid), toggle_(toggle), chart_(new QChart), view_(new QChartView(chart_, this)) {
    static const bool installed = [] {
        QAccessible::installFactory(ChartAccessible);
        return true;
    }();
    (void)installed;
    setAccessibleName(kEmptyTitle);
    chart_->setTitleFont(SizedFont(14, true));
    chart_->legend()->setFont(SizedFont(13));
    chart_->legend()->setAlignment(Qt::AlignTop);
    chart_->setMargins(QMargins(2, 2, 2, 2));
    chart_->setBackgroundRoundness(0);
    view_->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setGeometry(grid.geometry());
    hide();
    toggle.setCheckable(true);
    toggle.setEnabled(false);
    toggle.setStyleSheet(QStringLiteral("QToolButton:checked{background:#2d7dd2;color:white;}"));
    connect(&toggle, &QAbstractButton::toggled, this, &StatisticsChart::Swap);
    Clear();
}

void StatisticsChart::Swap(bool chart) {
    if (!toggle_.isEnabled()) return;
    grid_.setVisible(!chart);
    setVisible(chart);
    (chart ? static_cast<QWidget *>(this) : &grid_)->raise();
}

void StatisticsChart::Offer() {
    toggle_.setEnabled(true);
    toggle_.setChecked(false);
    Swap(false);
}

// Disabled first, so the button going up does not bring the statistics grid back.
void StatisticsChart::Withdraw() {
    toggle_.setEnabled(false);
    toggle_.setChecked(false);
    hide();
}

StatisticsChart::~StatisticsChart() = default;

void StatisticsChart::Follow(const StatisticsColumns &columns, const QDate &first, const QDate &last) {
    Show(ReadStatisticsFigures(grid_.CellStore(), columns, first, last));
}

void StatisticsChart::Clear() { Show({}); }

void StatisticsChart::Show(StatisticsFigures figures) {
    figures_ = std::move(figures);
    chart_->removeAllSeries();
    for (QAbstractAxis *axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    setAccessibleDescription(FiguresDescription(figures_));
    if (figures_.Empty()) {
        chart_->setTitle(kEmptyTitle);
        chart_->legend()->hide();
        return;
    }
    chart_->setTitle(QStringLiteral("%1 至 %2 %3")
                         .arg(figures_.first.toString(Qt::ISODate), figures_.last.toString(Qt::ISODate),
                              StepName(figures_.step)));
    chart_->legend()->show();

    QStringList labels;
    double lowAmount = 0, topAmount = 0, topCount = 0;
    auto *counts = new QLineSeries;
    counts->setName(kCountTitle);
    QPen pen(kLineColor);
    pen.setWidth(2);
    counts->setPen(pen);
    counts->setPointsVisible(true);
    counts->setMarkerSize(6);
    auto *amounts = new QBarSet(figures_.amountTitle + QStringLiteral("(") + kYuan + QStringLiteral(")"));
    amounts->setColor(kBarColor);
    amounts->setBorderColor(kBarColor);
    for (size_t i = 0; i < figures_.bars.size(); ++i) {
        const FigureBar &bar = figures_.bars[i];
        labels << bar.label;
        const double yuan = static_cast<double>(bar.amountFen) / 100.0;
        amounts->append(yuan);
        counts->append(static_cast<double>(i), static_cast<double>(bar.count));
        lowAmount = std::min(lowAmount, yuan);
        topAmount = std::max(topAmount, yuan);
        topCount = std::max(topCount, static_cast<double>(bar.count));
    }

    auto *days = new QBarCategoryAxis;
    days->append(labels);
    days->setLabelsFont(SizedFont(10));
    days->setTruncateLabels(false);
    // Labels stand upright once a bar is narrower than its label written across.
    const QFontMetrics metrics(days->labelsFont());
    int widest = 0;
    for (const QString &label : labels) widest = std::max(widest, metrics.horizontalAdvance(label));
    const int perBar = (width() - kAxesWidth) / static_cast<int>(labels.size());
    days->setLabelsAngle(widest + kLabelPadding > perBar ? -90 : 0);
    chart_->addAxis(days, Qt::AlignBottom);

    if (figures_.hasAmount) {
        auto *bars = new QBarSeries;
        bars->setBarWidth(std::min(0.6, kWidestBar / std::max(perBar, 1)));
        bars->append(amounts);
        chart_->addSeries(bars);
        QValueAxis *yuanAxis = ValueAxis(kBarColor, lowAmount, topAmount, false);
        chart_->addAxis(yuanAxis, Qt::AlignLeft);
        bars->attachAxis(days);
        bars->attachAxis(yuanAxis);
    } else {
        delete amounts;
    }
    chart_->addSeries(counts);
    QValueAxis *countAxis = ValueAxis(kLineColor, 0, topCount, true);
    // One set of grid lines: the counts' own would cross the amounts' at other heights.
    countAxis->setGridLineVisible(!figures_.hasAmount);
    chart_->addAxis(countAxis, figures_.hasAmount ? Qt::AlignRight : Qt::AlignLeft);
    counts->attachAxis(days);
    counts->attachAxis(countAxis);
}

}  // namespace tovan
