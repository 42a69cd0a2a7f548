// The grid's plain pieces: the compact cell store, the title layout, merged group runs and the
// figures of a statistics grid's chart.
#include <gtest/gtest.h>

#include "grid/GridCellStore.h"
#include "grid/GroupRuns.h"
#include "grid/StatisticsFigures.h"
#include "grid/TitleLayout.h"

using namespace tovan;

// SetCell takes the column before the row. Row 1 is filled out of column order, so a text is put
// in before, between and after texts already stored, and none of the others may shift or be
// damaged by it.
TEST(GridCellStore, CellsKeepTheirTextsWhateverTheOrderOfWriting) {
    GridCellStore store(4, 3);
    store.SetCell(2, 1, "中文");
    store.SetCell(0, 1, "a");
    store.SetCell(3, 1, std::string(300, 'x'));  // longer than one length byte
    store.SetCell(1, 1, "bb");
    // Rewriting covers both directions: here a text shrinks to nothing, and on the next line a
    // one-character text grows to eight.
    store.SetCell(2, 1, "");
    store.SetCell(0, 1, "replaced");
    EXPECT_EQ(store.Cell(0, 1), "replaced");
    EXPECT_EQ(store.Cell(1, 1), "bb");
    EXPECT_EQ(store.Cell(2, 1), "");
    EXPECT_EQ(store.Cell(3, 1), std::string(300, 'x'));
    EXPECT_EQ(store.Cell(0, 2), "");
    // Column 4 and row 3 are each one past the end of a store of 4 columns and 3 rows. Such a
    // write is ignored and such a read gives an empty text, so neither needs a range check by the
    // caller.
    store.SetCell(4, 1, "outside");
    store.SetCell(0, 3, "outside");
    EXPECT_EQ(store.Cell(4, 1), "");
    EXPECT_EQ(store.Cell(0, 3), "");
}

TEST(GridCellStore, LoweringTheCountsDropsTheRemovedTexts) {
    GridCellStore store(3, 10);
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 3; ++col) store.SetCell(col, row, std::to_string(col) + "/" + std::to_string(row));
    }
    store.SetRowCount(2);
    store.SetColCount(2);
    // Raising the counts again makes the removed cells readable. Had the lowering merely hidden
    // them, "2/1" would come back in column 2 and the old texts in rows 2 to 9.
    store.SetRowCount(10);
    store.SetColCount(3);
    EXPECT_EQ(store.Cell(1, 1), "1/1");
    EXPECT_EQ(store.Cell(2, 1), "");
    for (int row = 2; row < 10; ++row) EXPECT_EQ(store.Cell(0, row), "") << row;
}

TEST(GridCellStore, AFilledStoreHoldsLittleMoreThanItsText) {
    GridCellStore store(11, 10001);
    size_t text = 0;
    for (int row = 1; row < 10001; ++row) {
        for (int col = 0; col < 11; ++col) {
            // Eleven characters of date and space plus a number from 11 to 110010 give 13 to 17
            // bytes a cell, typical of short grid texts.
            const std::string cell = "2026-12-18 " + std::to_string(row * 11 + col);
            text += cell.size();
            store.SetCell(col, row, cell);
        }
    }
    // Half the text again is the whole allowance for overhead, about 6 to 8 bytes a cell. One
    // std::string object per cell, commonly 32 bytes on 64-bit platforms, would already break it.
    EXPECT_LT(store.MemoryBytes(), text * 3 / 2);
}

namespace {

// Ten pixels per character; a text of n characters needs ceil(10n / width) lines of 10 pixels.
int FakeHeight(const QString &text, int width, int) {
    // Adding width - 1 before the integer division rounds up: 200 pixels of text in a width of 56
    // give 255 / 56 = 4 lines.
    const int lines = (10 * static_cast<int>(text.size()) + width - 1) / width;
    // An empty text still takes one line, so its height is 10 and not 0.
    return 10 * std::max(lines, 1);
}

}  // namespace

TEST(TitleLayout, AdjacentColumnsShareTheirEqualUpperLevels) {
    // One line needs 10 + 4 = 14 pixels, less than the 17 passed in, so both levels are 17 high
    // and the row is 34.
    const auto layout = LayoutTitles({{"序号", 40}, {"A|B", 64}, {"A|C", 64}, {"D|E", 64}}, true, 17, 17, FakeHeight);
    ASSERT_EQ(layout.columns[1].size(), 2u);
    EXPECT_EQ(layout.columns[1][0].text, "A");
    EXPECT_EQ(layout.columns[1][0].firstColumn, 1);
    EXPECT_EQ(layout.columns[1][0].lastColumn, 2);
    // Column 2 reports the same span as column 1, so the shared cell can be found from either of
    // its columns.
    EXPECT_EQ(layout.columns[2][0].firstColumn, 1);
    EXPECT_EQ(layout.columns[1][1].text, "B");
    EXPECT_EQ(layout.columns[1][1].firstColumn, 1);
    EXPECT_EQ(layout.columns[1][1].lastColumn, 1);
    EXPECT_EQ(layout.columns[3][0].firstColumn, 3);
    EXPECT_EQ(layout.rowHeight, 34);
    // The single-level column takes the whole row; the lower levels take what the upper left.
    EXPECT_EQ(layout.columns[0][0].height, 34);
    EXPECT_EQ(layout.columns[1][1].top, 17);
    EXPECT_EQ(layout.columns[1][1].height, 17);
}

// One title row and the cell to look at in it. The expected span is inclusive and counts positions
// in columns, hidden ones included.
struct SharingCase {
    const char *name;
    // A '|' in the title separates its levels from top to bottom; a width of 0 stands for a hidden
    // column.
    std::vector<TitleColumn> columns;
    int column;
    int level;
    int first;
    int last;
};

class TitleSharing : public testing::TestWithParam<SharingCase> {};

TEST_P(TitleSharing, SpanOfTheSharedCell) {
    const SharingCase &c = GetParam();
    const auto layout = LayoutTitles(c.columns, true, 17, 17, FakeHeight);
    const TitleLevel &level = layout.columns[static_cast<size_t>(c.column)][static_cast<size_t>(c.level)];
    EXPECT_EQ(level.firstColumn, c.first);
    EXPECT_EQ(level.lastColumn, c.last);
}

// A level is shared when it and the levels above it are equal and it is not the lowest of its
// title. A hidden column neither breaks a span nor is cut out of the numbering: with column 1
// hidden, "A" still runs from 0 to 2. The case names become part of the test names, where
// GoogleTest accepts letters, digits and underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleSharing,
    testing::Values(SharingCase{"lowest_levels_are_never_shared", {{"金额", 64}, {"金额", 64}}, 0, 0, 0, 0},
                    SharingCase{"a_plain_title_ends_the_group", {{"A|B", 64}, {"A", 64}}, 0, 0, 0, 0},
                    SharingCase{"hidden_columns_are_passed_over", {{"A|B", 64}, {"A|X", 0}, {"A|C", 64}}, 2, 0, 0, 2},
                    SharingCase{"second_level_shared", {{"A|B|C", 64}, {"A|B|D", 64}, {"A|E", 64}}, 1, 1, 0, 1},
                    SharingCase{"first_level_spans_all_three", {{"A|B|C", 64}, {"A|B|D", 64}, {"A|E", 64}}, 2, 0, 0,
                                2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TitleLayout, ALongCaptionWrapsAndRaisesTheRow) {
    // 20 characters in 64 - 8 pixels: four lines of 10 pixels, plus 4.
    const auto layout = LayoutTitles({{"12345678901234567890", 64}, {"x", 64}}, true, 17, 17, FakeHeight);
    // The title needing the most height sets it for the whole row; "x" alone would have left it at
    // 17.
    EXPECT_EQ(layout.rowHeight, 44);
    // A shared level wraps to the width of all its columns.
    const auto shared = LayoutTitles({{"12345678901234567890|B", 64}, {"12345678901234567890|C", 64}}, true, 17, 17,
                                     FakeHeight);
    EXPECT_EQ(shared.columns[0][0].height, 24);  // 200 px of text in 120 px: two lines
}

// With the flag off, '|' is ordinary text and the title stays a single level. The long caption,
// which would need 44 pixels, does not raise the row above the 25 passed in.
TEST(TitleLayout, WithoutMultiTitleTheRowKeepsItsStoredHeight) {
    const auto layout = LayoutTitles({{"A|B", 64}, {"12345678901234567890", 64}}, false, 25, 17, FakeHeight);
    EXPECT_EQ(layout.rowHeight, 25);
    ASSERT_EQ(layout.columns[0].size(), 1u);
    EXPECT_EQ(layout.columns[0][0].text, "A|B");
}

// groups holds one number per column, with 0 for a column that does not merge. The expected first
// and last are inclusive grid rows, so the first data row is 1.
struct RunCase {
    const char *name;
    std::vector<int> groups;
    std::vector<std::vector<std::string>> rows;  // data rows from row 1, columns from 0
    int col;
    int row;
    int first;
    int last;
};

class GroupRun : public testing::TestWithParam<RunCase> {};

TEST_P(GroupRun, MergedRows) {
    const RunCase &c = GetParam();
    // The extra row is row 0, the title row, which stays empty; data row r of the case lands in
    // grid row r + 1.
    GridCellStore store(static_cast<int>(c.groups.size()), static_cast<int>(c.rows.size()) + 1);
    for (size_t r = 0; r < c.rows.size(); ++r) {
        for (size_t col = 0; col < c.rows[r].size(); ++col) {
            store.SetCell(static_cast<int>(col), static_cast<int>(r) + 1, c.rows[r][col]);
        }
    }
    const RowRun run = MergedRun(store, c.groups, c.col, c.row);
    EXPECT_EQ(run.first, c.first);
    EXPECT_EQ(run.last, c.last);
}

// A cell that does not merge gets its own row as both first and last. Columns to the left count
// when they carry the same group number: with groups {1, 1}, "a" and "b" keep the two "x" cells
// apart, while with {2, 1} they merge into rows 1 to 2. The last case asks from the middle of a
// run, so the search has to go both up and down from row 3 to find 2 to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupRun,
    testing::Values(RunCase{"equal_rows_merge", {0, 1}, {{"", "x"}, {"", "x"}, {"", "y"}}, 1, 2, 1, 2},
                    RunCase{"no_group_index_no_merge", {0, 0}, {{"", "x"}, {"", "x"}}, 1, 1, 1, 1},
                    RunCase{"empty_texts_stand_alone", {0, 1}, {{"", ""}, {"", ""}}, 1, 1, 1, 1},
                    RunCase{"left_column_of_the_group_differs", {1, 1}, {{"a", "x"}, {"b", "x"}}, 1, 2, 2, 2},
                    RunCase{"left_column_of_another_group_differs", {2, 1}, {{"a", "x"}, {"b", "x"}}, 1, 2, 1, 2},
                    RunCase{"three_row_run", {0, 1}, {{"", "y"}, {"", "x"}, {"", "x"}, {"", "x"}}, 1, 3, 2, 4}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A statistics grid's rows: day, count and amount in columns 1, 4 and 6, as the pages fill them.
GridCellStore StatisticsRows(const std::vector<std::array<const char *, 3>> &rows) {
    // Row 0 is left for the titles, and the columns not written here stay empty.
    GridCellStore store(9, static_cast<int>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        store.SetCell(1, static_cast<int>(r) + 1, rows[r][0]);
        store.SetCell(4, static_cast<int>(r) + 1, rows[r][1]);
        store.SetCell(6, static_cast<int>(r) + 1, rows[r][2]);
    }
    return store;
}

// The order is day, count, amount, then the amount's title. The numbers must match the columns
// that StatisticsRows writes.
const StatisticsColumns kColumns{1, 4, 6, QStringLiteral("金额")};

}  // namespace

struct StepCase {
    QDate first, last;
    FigureStep step;
    int bars;
};

class FigureSteps : public ::testing::TestWithParam<StepCase> {};

// At most 31 bars: days, then weeks from Monday, then months, then years.
TEST_P(FigureSteps, APeriodGetsTheFinestStepThatFits) {
    const StepCase &c = GetParam();
    // The row's day lies inside all the periods below. A row is needed because a grid without days
    // has no figures, and one outside the period would widen it and change the expected step.
    const GridCellStore rows = StatisticsRows({{"2026-01-01", "1", "1"}});
    const StatisticsFigures figures = ReadStatisticsFigures(rows, kColumns, c.first, c.last);
    EXPECT_EQ(figures.step, c.step);
    EXPECT_EQ(static_cast<int>(figures.bars.size()), c.bars);
    // The outer bars are cut to the period: a first week that starts on a Thursday does not reach
    // back to its Monday.
    EXPECT_EQ(figures.bars.front().first, c.first);
    EXPECT_EQ(figures.bars.back().last, c.last);
}

// The pairs sit on both sides of the limit. 1 January to 31 January is 31 days, and one day more
// makes 32, so weeks take over. January 2024 to July 2026 is 12 + 12 + 7 = 31 months, and 1 August
// begins a 32nd, so three years are drawn.
INSTANTIATE_TEST_SUITE_P(
    Periods, FigureSteps,
    ::testing::Values(StepCase{QDate(2026, 1, 1), QDate(2026, 1, 1), FigureStep::Day, 1},
                      StepCase{QDate(2026, 1, 1), QDate(2026, 1, 31), FigureStep::Day, 31},
                      // 1 January 2026 is a Thursday: its week runs to Sunday the 4th.
                      StepCase{QDate(2026, 1, 1), QDate(2026, 2, 1), FigureStep::Week, 5},
                      StepCase{QDate(2026, 1, 1), QDate(2026, 3, 3), FigureStep::Week, 10},
                      StepCase{QDate(2025, 12, 29), QDate(2026, 7, 26), FigureStep::Week, 30},
                      StepCase{QDate(2026, 1, 1), QDate(2026, 12, 31), FigureStep::Month, 12},
                      StepCase{QDate(2024, 1, 1), QDate(2026, 7, 31), FigureStep::Month, 31},
                      StepCase{QDate(2024, 1, 1), QDate(2026, 8, 1), FigureStep::Year, 3}));

TEST(StatisticsFigures, DaysWithoutBusinessAreZeroAndTheTotalRowIsLeftOut) {
    // The second day is written without dashes and must still be matched to 4 March. The total row
    // has no day in its day column; if it were added, the figures would be counted twice.
    const GridCellStore rows = StatisticsRows({{"2026-03-02", "2", "20"}, {"20260304", "1", "3.45"},
                                               {"合计", "3", "23.45"}});
    const StatisticsFigures figures = ReadStatisticsFigures(rows, kColumns, QDate(2026, 3, 1), QDate(2026, 3, 5));
    ASSERT_EQ(figures.bars.size(), 5u);
    // Amounts are whole fen, a hundredth of a yuan, so "20" is read as 2000 and "3.45" as 345. The
    // description turns them back into yuan without trailing zeros.
    const std::vector<std::int64_t> amounts{0, 2000, 0, 345, 0}, counts{0, 2, 0, 1, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(figures.bars[i].amountFen, amounts[i]) << i;
        EXPECT_EQ(figures.bars[i].count, counts[i]) << i;
    }
    EXPECT_EQ(figures.bars[1].label, QStringLiteral("03-02"));
    EXPECT_EQ(FiguresDescription(figures),
              QStringLiteral("统计图表：2026-03-01 至 2026-03-05，按日。03-01：金额 0元，笔数 0；03-02：金额 20元，笔数 2；"
                             "03-03：金额 0元，笔数 0；03-04：金额 3.45元，笔数 1；03-05：金额 0元，笔数 0"));
}

TEST(StatisticsFigures, WeeksAddTheirDaysAndARowOutsideThePeriodWidensIt) {
    // A refund row dated before the period still counts: nothing the grid shows is dropped.
    const GridCellStore rows = StatisticsRows({{"2026-02-27 10:00:00", "1", "-5"}, {"2026-03-02", "2", "1.5"},
                                               {"2026-03-08", "1", "2"}, {"2026-04-30", "4", "8"}});
    // The row of 27 February moves the start back, giving 2 + 31 + 30 = 63 days and therefore
    // weeks. The first bar covers just Friday 27 February to Sunday 1 March, so it holds the
    // refund alone.
    const StatisticsFigures figures = ReadStatisticsFigures(rows, kColumns, QDate(2026, 3, 1), QDate(2026, 4, 30));
    EXPECT_EQ(figures.first, QDate(2026, 2, 27));
    EXPECT_EQ(figures.step, FigureStep::Week);
    ASSERT_FALSE(figures.bars.empty());
    EXPECT_EQ(figures.bars[0].label, QStringLiteral("02-27起"));
    EXPECT_EQ(figures.bars[0].amountFen, -500);
    EXPECT_EQ(figures.bars[1].amountFen, 350);   // Monday 2 March to Sunday 8 March
    EXPECT_EQ(figures.bars[1].count, 3);
    EXPECT_EQ(figures.bars.back().count, 4);
}

TEST(StatisticsFigures, AGridWithoutDaysHasNoFiguresAndCountsAloneWithoutAnAmountColumn) {
    // Neither a total row nor a blank one gives a day, so the result is empty even though a valid
    // period was passed.
    EXPECT_TRUE(ReadStatisticsFigures(StatisticsRows({{"合计", "0", "0"}, {"", "", ""}}), kColumns, QDate(2026, 3, 1),
                                      QDate(2026, 3, 5))
                    .Empty());
    EXPECT_EQ(FiguresDescription({}), QStringLiteral("统计图表：没有统计数据"));
    // An amount column of -1 means the grid has none. The text in column 6 is then left unread,
    // and the description speaks of counts alone.
    const StatisticsFigures counts = ReadStatisticsFigures(StatisticsRows({{"2026-03-01", "7", "核销券"}}),
                                                           StatisticsColumns{1, 4, -1, {}}, QDate(2026, 3, 1),
                                                           QDate(2026, 3, 1));
    EXPECT_FALSE(counts.hasAmount);
    EXPECT_EQ(FiguresDescription(counts), QStringLiteral("统计图表：2026-03-01 至 2026-03-01，按日。03-01：笔数 7"));
}

TEST(StatisticsFigures, OnlyWholeDatesAreDays) {
    EXPECT_EQ(RowDay("2026-03-02"), QDate(2026, 3, 2));
    EXPECT_EQ(RowDay("2026-03-02 09:30:00"), QDate(2026, 3, 2));
    EXPECT_EQ(RowDay("20260302"), QDate(2026, 3, 2));
    // The refused texts include a month 13, a letter in the day, seven and nine digits, and a
    // character directly after a full date. A time is accepted after a space, as above.
    for (const char *text : {"合计", "", "2026-13-02", "2026-03-0x", "2026030", "2026-03-02x", "202603021"})
        EXPECT_FALSE(RowDay(text).isValid()) << text;
}
