// The workbook writer, checked by opening the written .xlsx again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "session/utilities/WorkbookExport.h"
#include "tests/session/utilities/XlsxReader.h"

using namespace tovan;

namespace {

// One set of column titles with the header it should give. A bar in a title separates its levels.
// A cell lists first row, first column, last row, last column, its text and the column it comes
// from, all counted from zero.
struct HeaderCase {
    // Becomes part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char *name;
    std::vector<const char *> titles;
    int depth;
    std::vector<HeaderCell> cells;
};

class Header : public testing::TestWithParam<HeaderCase> {};

TEST_P(Header, CellsAndMerges) {
    std::vector<ExportColumn> columns;
    // The colour plays no part in the layout, so it is 0 throughout.
    for (const char *title : GetParam().titles) columns.push_back({title, 0});
    EXPECT_EQ(HeaderDepth(columns), GetParam().depth);
    EXPECT_EQ(HeaderCells(columns), GetParam().cells);
}

// A title with fewer levels than the deepest one stretches its last level down to the bottom row:
// with depth 3, the D of "A|D" covers rows 1 to 2. Neighbouring columns share a cell only while
// both have levels below it, so "A|B" followed by a plain "A" gives two separate A cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, Header,
    testing::Values(
        HeaderCase{"plain_title_then_a_group_of_two",
                   {"序号", "A|B", "A|C"},
                   2,
                   {{0, 0, 1, 0, "序号", 0}, {0, 1, 0, 2, "A", 1}, {1, 1, 1, 1, "B", 1}, {1, 2, 1, 2, "C", 2}}},
        HeaderCase{"three_levels",
                   {"A|B|C", "A|D", "E"},
                   3,
                   {{0, 0, 0, 1, "A", 0},
                    {1, 0, 1, 0, "B", 0},
                    {2, 0, 2, 0, "C", 0},
                    {1, 1, 2, 1, "D", 1},
                    {0, 2, 2, 2, "E", 2}}},
        HeaderCase{"a_plain_title_with_the_same_text_ends_the_group",
                   {"A|B", "A"},
                   2,
                   {{0, 0, 0, 0, "A", 0}, {1, 0, 1, 0, "B", 0}, {0, 1, 1, 1, "A", 1}}},
        HeaderCase{"one_level_only", {"X", "Y"}, 1, {{0, 0, 0, 0, "X", 0}, {0, 1, 0, 1, "Y", 1}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The limit counts bytes in GBK, not characters. Five Chinese characters make 10 bytes and are
// kept, seven make 14 and are replaced, as are eleven ASCII letters.
TEST(SheetName, ATitleOverTenBytesOfTheCodePageBecomesTheReportName) {
    EXPECT_EQ(SheetName("报表"), "报表");
    EXPECT_EQ(SheetName("ABCDEFGHIJ"), "ABCDEFGHIJ");
    EXPECT_EQ(SheetName("ABCDEFGHIJK"), "报表");
    EXPECT_EQ(SheetName("交易明细表"), "交易明细表");  // 10 bytes in GBK, 15 in UTF-8
    EXPECT_EQ(SheetName("会员交易明细表"), "报表");
}

class WorkbookFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Builds a grid whose row 0 stays unset, as the writer takes data from row 1 on. Two data rows
    // therefore give a store of three rows. SetCell takes the column first and then the row.
    GridCellStore Store(const std::vector<std::vector<std::string>> &dataRows, int cols) {
        GridCellStore store(cols, static_cast<int>(dataRows.size()) + 1);
        for (size_t r = 0; r < dataRows.size(); ++r) {
            // A data row may be shorter than `cols`; its remaining cells are not set.
            for (size_t c = 0; c < dataRows[r].size(); ++c) {
                store.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, dataRows[r][c]);
            }
        }
        return store;
    }

    QStringList FilesInFolder() { return QDir(folder.path()).entryList(QDir::Files); }

    // Must stay declared before `path`, whose initializer calls it: members are initialised in the
    // order of their declaration.
    QTemporaryDir folder;
    std::string path = folder.filePath(QStringLiteral("报表.xlsx")).toStdString();
};

TEST_F(WorkbookFile, HeaderRowsMergesAndTextCells) {
    // The three colours differ so that the checks below can tell which column a header cell took
    // its colour from.
    const std::vector<ExportColumn> columns = {{"序号", 0x000000}, {"A|B", 0xFF0000}, {"A|C", 0x0000FF}};
    const GridCellStore cells = Store({{"0", "00123", "中文"}, {"1", "1.50", ""}}, 3);
    // The empty braces pass hooks with neither progress display nor cancel check, so this also
    // shows that both are optional.
    const ExportOutcome outcome = WriteWorkbook(path, "报表", columns, cells, {});
    ASSERT_EQ(outcome.status, ExportStatus::Written) << outcome.error;

    const XlsxWorkbook book = ReadXlsx(QString::fromStdString(path));
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheetNames, QStringList{QStringLiteral("报表")});
    // The plain title is merged down over both header rows, and the group title across its two
    // columns.
    EXPECT_EQ(book.merges, (QStringList{QStringLiteral("A1:A2"), QStringLiteral("B1:C1")}));
    // The book is const, so looking up a cell that is not there gives an empty XlsxCell without
    // adding one. A missing cell shows up as a wrong value.
    EXPECT_EQ(book.cells["A1"].value, QStringLiteral("序号"));
    EXPECT_EQ(book.cells["B1"].value, QStringLiteral("A"));
    EXPECT_EQ(book.cells["B2"].value, QStringLiteral("B"));
    EXPECT_EQ(book.cells["C2"].value, QStringLiteral("C"));
    for (const char *ref : {"A1", "B1", "B2", "C2"}) EXPECT_EQ(book.cells[ref].style.horizontal, "center") << ref;
    // The merged A cell covers a red and a blue column and takes the red of the first. The file
    // stores the colour with an FF alpha byte in front.
    EXPECT_EQ(book.cells["B1"].style.fontColor, QStringLiteral("FFFF0000"));  // the group's first column
    EXPECT_EQ(book.cells["C2"].style.fontColor, QStringLiteral("FF0000FF"));

    // Data from the row after the header, every cell text-formatted, leading zeros kept.
    EXPECT_EQ(book.cells["A3"].value, QStringLiteral("0"));
    EXPECT_EQ(book.cells["B3"].value, QStringLiteral("00123"));
    EXPECT_EQ(book.cells["C3"].value, QStringLiteral("中文"));
    EXPECT_EQ(book.cells["B4"].value, QStringLiteral("1.50"));
    for (const char *ref : {"A3", "B3", "C3", "A4", "B4"}) {
        EXPECT_EQ(book.cells[ref].style.numFmtCode, QStringLiteral("@")) << ref;
        // Either way of storing text will do. A number cell has neither type, and "00123" would
        // lose its zeros there.
        EXPECT_TRUE(book.cells[ref].type == "s" || book.cells[ref].type == "inlineStr") << ref;
    }
    EXPECT_EQ(book.cells["C4"].style.numFmtCode, QStringLiteral("@"));  // empty, still a text cell
    // Two header rows and two data rows. The count includes cells that hold only a style.
    EXPECT_EQ(book.lastRow, 4);
    // Nothing but the finished workbook may remain, so a temporary file left by the writer would
    // fail here.
    EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("报表.xlsx")});
}

TEST_F(WorkbookFile, AGridWithoutDataRowsGivesTheHeaderRowsOnly) {
    // A single grid row is the unset row 0, so there is no data. The second title has two levels,
    // which makes the header two rows deep and lastRow 2.
    const GridCellStore cells(2, 1);
    ASSERT_EQ(WriteWorkbook(path, "报表", {{"日期", 0}, {"金额|合计", 0}}, cells, {}).status, ExportStatus::Written);
    const XlsxWorkbook book = ReadXlsx(QString::fromStdString(path));
    EXPECT_EQ(book.lastRow, 2);
    EXPECT_EQ(book.cells["B2"].value, QStringLiteral("合计"));
}

TEST_F(WorkbookFile, CancelStopsAtTheNextRowAndWritesNothing) {
    const GridCellStore cells = Store({{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}, 1);
    std::vector<int> shown;
    ExportHooks hooks;
    // Rows are reported from 1, and the total is the five data rows, not the six rows of the grid.
    hooks.showProgress = [&](int row, int rows) {
        EXPECT_EQ(rows, 5);
        shown.push_back(row);
    };
    // The check can be asked before the first progress call, while the header is written, and
    // back() on an empty vector is undefined; hence the test for empty.
    hooks.cancelled = [&] { return !shown.empty() && shown.back() == 3; };  // quit while row 2 was written
    EXPECT_EQ(WriteWorkbook(path, "报表", {{"x", 0}}, cells, hooks).status, ExportStatus::Cancelled);
    // Row 3 is announced and then cancelled, so 4 and 5 must never be shown.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(FilesInFolder().isEmpty());
}

TEST_F(WorkbookFile, CancelBetweenHeaderColumnsWritesNothing) {
    const GridCellStore cells = Store({{"1", "2"}}, 2);
    int checks = 0;
    ExportHooks hooks;
    // Says no once and yes the second time, which falls into the header because there are two
    // columns. Without the count, the cancel would come at the first check.
    hooks.cancelled = [&] { return ++checks == 2; };
    EXPECT_EQ(WriteWorkbook(path, "报表", {{"x", 0}, {"y", 0}}, cells, hooks).status, ExportStatus::Cancelled);
    EXPECT_TRUE(FilesInFolder().isEmpty());
}

TEST_F(WorkbookFile, AFailedExportLeavesTheEarlierFileAsItWas) {
    QFile earlier(QString::fromStdString(path));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // A cell in an .xlsx file holds at most 32,767 characters, so 40,000 make the write fail after
    // it has begun, not at opening.
    const GridCellStore cells = Store({{std::string(40000, 'x')}}, 1);  // longer than a cell may hold
    const ExportOutcome outcome = WriteWorkbook(path, "报表", {{"x", 0}}, cells, {});
    EXPECT_EQ(outcome.status, ExportStatus::Failed);
    EXPECT_FALSE(outcome.error.empty());
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    // Besides the unchanged earlier file there must be no half-written one.
    EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("报表.xlsx")});
}

TEST_F(WorkbookFile, AFolderThatIsNotThereIsAFailure) {
    const GridCellStore cells = Store({{"1"}}, 1);
    // The parent folder "missing" is never created, so the writer has no place for its file and
    // must report that instead of Written.
    const ExportOutcome outcome =
        WriteWorkbook(folder.filePath(QStringLiteral("missing/报表.xlsx")).toStdString(), "报表", {{"x", 0}}, cells, {});
    EXPECT_EQ(outcome.status, ExportStatus::Failed);
    EXPECT_TRUE(FilesInFolder().isEmpty());
}

}  // namespace
