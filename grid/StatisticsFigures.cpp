/*
 * Turns the texts of a statistics grid into the bars of a chart and into a sentence that describes
 * them. Rows are parsed first, the period is widened to hold their days, a step is chosen for it,
 * empty bars are laid over the whole period, and the rows are then added up into them. StepFor and
 * the bar loop walk with the same GroupStart and NextGroup, so the number tested is the number of
 * bars built. Amounts are summed in whole fen, which keeps rounding out of the totals.
 */
#include "grid/StatisticsFigures.h"

#include <QStringList>
#include <algorithm>
#include <charconv>

#include "request/Money.h"

namespace tovan {

namespace {

// An empty text fails too, as does one with a sign or a space.
bool Digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers check the text with Digits first and pass at most four characters, so the value cannot
// overflow.
int Number(std::string_view digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday moves by 1 - 3 = -2 days, a
// Monday stays.
QDate WeekStart(const QDate &day) { return day.addDays(1 - day.dayOfWeek()); }
QDate MonthStart(const QDate &day) { return QDate(day.year(), day.month(), 1); }
QDate YearStart(const QDate &day) { return QDate(day.year(), 1, 1); }

QDate GroupStart(FigureStep step, const QDate &day) {
    switch (step) {
    case FigureStep::Week: return WeekStart(day);
    case FigureStep::Month: return MonthStart(day);
    case FigureStep::Year: return YearStart(day);
    case FigureStep::Day: break;
    }
    return day;
}

// `start` must be the first day of a group: from the 31st, addMonths would be cut back to the end
// of a shorter month and the groups would drift.
QDate NextGroup(FigureStep step, const QDate &start) {
    switch (step) {
    case FigureStep::Week: return start.addDays(7);
    case FigureStep::Month: return start.addMonths(1);
    case FigureStep::Year: return start.addYears(1);
    case FigureStep::Day: break;
    }
    return start.addDays(1);
}

// ReadStatisticsFigures passes the first day that the bar covers, so a week cut off by the start
// of the period is labelled with that day and not with its Monday.
QString Label(FigureStep step, const QDate &first) {
    switch (step) {
    case FigureStep::Week: return first.toString(QStringLiteral("MM-dd")) + QStringLiteral("起");
    case FigureStep::Month: return first.toString(QStringLiteral("yyyy年M月"));
    case FigureStep::Year: return first.toString(QStringLiteral("yyyy年"));
    case FigureStep::Day: break;
    }
    return first.toString(QStringLiteral("MM-dd"));
}

// An amount that is no number counts as nothing: the grid shows it as it came.
std::int64_t AmountFen(std::string_view text) {
    try {
        return YuanToFen(text);
    } catch (const InvalidAmount &) {
        return 0;
    }
}

// The whole text has to be a number: an empty text, trailing characters or a value beyond 64 bits
// count as 0.
std::int64_t Count(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

QString YuanText(std::int64_t fen) { return QString::fromStdString(ShortestYuan(fen)); }

}  // namespace

// Counting stops at kMostBars + 1, so a very long period costs no more than 32 steps per try.
// January alone gives 31 days and stays at Day; with 1 February it is 32 and moves on to Week.
// Year is returned without a test, so more than 31 years give more than kMostBars bars.
FigureStep StepFor(const QDate &first, const QDate &last) {
    const auto groups = [&](FigureStep step) {
        int count = 0;
        for (QDate at = GroupStart(step, first); at <= last && count <= kMostBars; at = NextGroup(step, at)) ++count;
        return count;
    };
    for (const FigureStep step : {FigureStep::Day, FigureStep::Week, FigureStep::Month})
        if (groups(step) <= kMostBars) return step;
    return FigureStep::Year;
}

// The length is tested before any character is indexed. Digits that form no real day, such as
// 2024-02-30, give an invalid QDate, and the caller then drops the row.
QDate RowDay(std::string_view text) {
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-' && Digits(text.substr(0, 4)) &&
        Digits(text.substr(5, 2)) && Digits(text.substr(8, 2)) && (text.size() == 10 || text[10] == ' '))
        return QDate(Number(text.substr(0, 4)), Number(text.substr(5, 2)), Number(text.substr(8, 2)));
    if (text.size() == 8 && Digits(text))
        return QDate(Number(text.substr(0, 4)), Number(text.substr(4, 2)), Number(text.substr(6, 2)));
    return {};
}

StatisticsFigures ReadStatisticsFigures(const GridCellStore &cells, const StatisticsColumns &columns, QDate first,
                                        QDate last) {
    struct Row {
        QDate day;
        std::int64_t amountFen, count;
    };
    std::vector<Row> rows;
    // Row 0 holds the titles.
    for (int r = 1; r < cells.RowCount(); ++r) {
        const QDate day = RowDay(cells.Cell(columns.day, r));
        if (!day.isValid()) continue;
        rows.push_back({day, columns.amount >= 0 ? AmountFen(cells.Cell(columns.amount, r)) : 0,
                        Count(cells.Cell(columns.count, r))});
    }
    StatisticsFigures figures;
    figures.hasAmount = columns.amount >= 0;
    figures.amountTitle = columns.amountTitle;
    if (rows.empty()) return figures;
    // A missing or reversed period shrinks to the day of the first row; the loop below then
    // stretches it over the other rows.
    if (!first.isValid() || !last.isValid() || last < first) first = last = rows.front().day;
    for (const Row &row : rows) {
        first = std::min(first, row.day);
        last = std::max(last, row.day);
    }
    figures.first = first;
    figures.last = last;
    figures.step = StepFor(first, last);
    for (QDate at = GroupStart(figures.step, first); at <= last; at = NextGroup(figures.step, at)) {
        FigureBar bar;
        // The outer bars are clipped to the period. With weeks and a period from Wednesday
        // 2024-01-03, the group starts on 01-01, but the bar covers 01-03 to 01-07.
        bar.first = std::max(at, first);
        bar.last = std::min(NextGroup(figures.step, at).addDays(-1), last);
        bar.label = Label(figures.step, bar.first);
        figures.bars.push_back(bar);
    }
    for (const Row &row : rows) {
        // The search cannot fail, so its result is used without a test: the period was widened to
        // hold the day of this row, and the bars cover it without gaps. Rows of the same day add
        // up.
        const auto bar = std::find_if(figures.bars.begin(), figures.bars.end(),
                                      [&](const FigureBar &b) { return row.day >= b.first && row.day <= b.last; });
        bar->amountFen += row.amountFen;
        bar->count += row.count;
    }
    return figures;
}

QString StepName(FigureStep step) {
    switch (step) {
    case FigureStep::Week: return QStringLiteral("按周");
    case FigureStep::Month: return QStringLiteral("按月");
    case FigureStep::Year: return QStringLiteral("按年");
    case FigureStep::Day: break;
    }
    return QStringLiteral("按日");
}

QString FiguresDescription(const StatisticsFigures &figures) {
    if (figures.Empty()) return QStringLiteral("统计图表：没有统计数据");
    QStringList parts;
    for (const FigureBar &bar : figures.bars) {
        QString part = bar.label + QStringLiteral("：");
        if (figures.hasAmount) part += figures.amountTitle + QLatin1Char(' ') + YuanText(bar.amountFen) + kYuan + QStringLiteral("，");
        part += kCountTitle + QLatin1Char(' ') + QString::number(bar.count);
        parts << part;
    }
    // The parts are joined on after arg(), so a percent sign in the amount title is not taken for
    // a placeholder.
    return QStringLiteral("统计图表：%1 至 %2，%3。")
               .arg(figures.first.toString(Qt::ISODate), figures.last.toString(Qt::ISODate), StepName(figures.step)) +
           parts.join(QStringLiteral("；"));
}

}  // namespace tovan
