// A list page's worst day: 100 000 rows of 11 columns arrive as a JSON array, fill the grid
// and are exported to a workbook. Each step is printed against its floor measured in the same
// run: the JSON parse alone for the fill, a bare libxlsxwriter loop writing the same cells for
// the export, and the raw text size for the memory the filled grid holds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <xlsxwriter.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "session/utilities/GridExport.h"
#include "grid/TExtStringGrid.h"

namespace {

constexpr int kRows = 100000;
// The position of a key is its grid column, so "total_fee" is column 6 and "ss" column 8. MakeGrid
// and PaintScreen address columns by these numbers, and kColumns must stay equal to the number of
// keys here.
const char *const kKeys[] = {"xh", "time_end", "ddh", "transaction_id", "state", "yh",
                             "total_fee", "sxf", "ss", "area", "beizhu"};
constexpr int kColumns = 11;

// The text is built by the first call and shared by all benchmarks afterwards. Each value is a
// JSON string, numbers included, because FillGrid reads every field as a std::string and get_ref
// throws on another type.
const std::string &ReplyText() {
    static const std::string text = [] {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (int i = 0; i < kRows; ++i) {
            char time[32];
            // One record per second of the day: i = 3661 gives 01:01:01. The hour wraps at 24, so
            // record 86400 starts again at 00:00:00.
            std::snprintf(time, sizeof time, "2026-12-18 %02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60);
            list.push_back({{"xh", std::to_string(i)},
                            {"time_end", time},
                            {"ddh", "ZF20261218" + std::to_string(1000000 + i) + "a1"},
                            {"transaction_id", "42000012342026121" + std::to_string(80000000000 + i)},
                            {"state", i % 7 ? "支付成功" : "已退款"},
                            {"yh", "0.00"},
                            {"total_fee", std::to_string(i % 500) + ".30"},
                            {"sxf", "0.07"},
                            {"ss", std::to_string(i % 500) + ".23"},
                            {"area", i % 3 ? "桐湾一店" : "桐湾二店"},
                            {"beizhu", i % 5 ? "" : "会员消费"}});
        }
        return list.dump();
    }();
    return text;
}

// Counts the bytes malloc has handed out and not got back, not the size of the process. Memory
// that was freed but kept by the allocator therefore does not count as held.
size_t HeapInUse() { return mallinfo2().uordblks; }

// What a list page does with a reply: empty the grid, size it, write the records.
void FillGrid(TExtStringGrid &grid, const nlohmann::json &records, size_t *peakHeap = nullptr) {
    grid.Clear();
    // Records are written from row 1 on and row 0 gets none, hence one row more than records: 100
    // 000 records need 100 001 rows.
    grid.SetRowCount(static_cast<int>(records.size()) + 1);
    int row = 1;
    for (const nlohmann::json &record : records) {
        for (int c = 0; c < kColumns; ++c) {
            // get_ref passes on the string inside the JSON without a copy, so the time and heap
            // measured here are the grid's own.
            grid.SetCellUtf8(c, row, record[kKeys[c]].get_ref<const std::string &>());
        }
        // The heap is sampled every 1000 rows, 100 times for the full list, to keep the sampling
        // cheap. The caller must set the start value, since only a larger sample replaces it.
        if (peakHeap && row % 1000 == 0) *peakHeap = std::max(*peakHeap, HeapInUse());
        ++row;
    }
}

// The grid is shown before it is filled, so a fill includes whatever a visible grid does on each
// change. It is a widget, so the QApplication must already exist.
std::unique_ptr<TExtStringGrid> MakeGrid() {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->resize(1000, 600);
    grid->show();
    grid->SetColCount(kColumns);
    grid->SetUseMultiTitle(true);
    for (int c = 0; c < kColumns; ++c) grid->Columns()[c].Title().SetCaption(QString::fromLatin1(kKeys[c]));
    grid->Columns()[6].Title().SetCaption(QStringLiteral("金额|订单金额"));
    grid->Columns()[8].Title().SetCaption(QStringLiteral("金额|实收"));
    return grid;
}

void BM_ParseReply(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(ReplyText()));
}
BENCHMARK(BM_ParseReply)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parse is inside the loop on purpose: the ratio to BM_ParseReply is then (parse + fill) /
// parse, and 2x means that filling costs as much as parsing. The grid outlives the iterations, so
// the second and third also pay for clearing a full grid.
void BM_ParseAndFillGrid(benchmark::State &state) {
    auto grid = MakeGrid();
    for (auto _ : state) FillGrid(*grid, nlohmann::json::parse(ReplyText()));
}
BENCHMARK(BM_ParseAndFillGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

// A screen reader listening while the grid fills and paints: accessibility is on, and every
// event the grid sends is answered the way a reader asks back (the table's size and the
// cell the event names).
class ScreenReader {
public:
    ScreenReader() {
        // The handler that was installed before is kept, as Qt holds only one at a time; the
        // destructor puts it back so that later benchmarks run without this listener.
        previous_ = QAccessible::installUpdateHandler(&ScreenReader::Heard);
        QAccessible::setActive(true);
    }
    ~ScreenReader() {
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(previous_);
    }
    // A copy would switch accessibility off and restore the handler a second time when it is
    // destroyed.
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

private:
    static void Heard(QAccessibleEvent *event) {
        QAccessibleInterface *source = event->accessibleInterface();
        if (!source) return;
        if (QAccessibleTableInterface *table = source->tableInterface())
            benchmark::DoNotOptimize(table->rowCount() + table->columnCount());
        // A negative child means that the event concerns the grid itself and not one of its cells.
        if (event->child() >= 0)
            if (QAccessibleInterface *cell = source->child(event->child()))
                benchmark::DoNotOptimize(cell->text(QAccessible::Name));
    }

    QAccessible::UpdateHandler previous_;
};

void BM_ParseAndFillGridWithScreenReader(benchmark::State &state) {
    auto grid = MakeGrid();
    // Declared after the grid, so building the grid goes unheard, and the reader is gone before
    // the grid is destroyed.
    const ScreenReader reader;
    for (auto _ : state) FillGrid(*grid, nlohmann::json::parse(ReplyText()));
}
BENCHMARK(BM_ParseAndFillGridWithScreenReader)->Unit(benchmark::kMillisecond)->Iterations(3);

// Held and peak heap of the filled grid against the bytes of its texts.
void BM_FilledGridMemory(benchmark::State &state) {
    const nlohmann::json records = nlohmann::json::parse(ReplyText());
    size_t text = 0;
    for (const nlohmann::json &record : records) {
        for (const char *key : kKeys) text += record[key].get_ref<const std::string &>().size();
    }
    for (auto _ : state) {
        auto grid = MakeGrid();
        // Taken after the records are parsed and the empty grid is made, so neither counts: only
        // what filling adds is compared with the text.
        const size_t before = HeapInUse();
        size_t peak = before;
        FillGrid(*grid, records, &peak);
        const size_t held = HeapInUse() - before;
        // Until here peak is an absolute heap size. The last reading covers what the samples in
        // FillGrid may have missed, and the subtraction turns it into growth, like held.
        peak = std::max(peak, HeapInUse()) - before;
        state.counters["held_per_text"] = static_cast<double>(held) / static_cast<double>(text);
        state.counters["peak_per_text"] = static_cast<double>(peak) / static_cast<double>(text);
        state.counters["text_MB"] = static_cast<double>(text) / 1e6;
    }
}
BENCHMARK(BM_FilledGridMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Made at the first use and deleted with its contents at program end; both workbook benchmarks
// write into it.
QTemporaryDir &Folder() {
    static QTemporaryDir folder;
    return folder;
}

void BM_BareWorkbookLoop(benchmark::State &state) {
    const nlohmann::json records = nlohmann::json::parse(ReplyText());
    // The cells are copied out of the JSON before the clock starts, row after row, so that the
    // loop times libxlsxwriter and not the lookups.
    std::vector<std::string> cells;
    cells.reserve(static_cast<size_t>(kRows) * kColumns);
    for (const nlohmann::json &record : records) {
        for (const char *key : kKeys) cells.push_back(record[key].get<std::string>());
    }
    const std::string path = Folder().filePath(QStringLiteral("bare.xlsx")).toStdString();
    for (auto _ : state) {
        lxw_workbook *book = workbook_new(path.c_str());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "报表");
        lxw_format *header = workbook_add_format(book);
        format_set_align(header, LXW_ALIGN_CENTER);
        lxw_format *text = workbook_add_format(book);
        format_set_num_format(text, "@");
        for (int c = 0; c < kColumns; ++c) {
            worksheet_merge_range(sheet, 0, static_cast<lxw_col_t>(c), 1, static_cast<lxw_col_t>(c), kKeys[c], header);
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            // Rows 0 and 1 are taken by the merged headings, so the data starts at row 2. Cell 25
            // lands in row 2 + 25 / 11 = 4, column 25 % 11 = 3.
            worksheet_write_string(sheet, static_cast<lxw_row_t>(2 + i / kColumns),
                                   static_cast<lxw_col_t>(i % kColumns), cells[i].c_str(), text);
        }
        // Closing writes the file and frees the workbook with its sheet and formats, which is why
        // each iteration makes them anew.
        if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("bare workbook not written");
    }
}
BENCHMARK(BM_BareWorkbookLoop)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ExportGrid(benchmark::State &state) {
    auto grid = MakeGrid();
    // Filled outside the loop, so only the export is timed; each iteration writes to the same
    // path.
    FillGrid(*grid, nlohmann::json::parse(ReplyText()));
    const QString path = Folder().filePath(QStringLiteral("grid.xlsx"));
    QLabel panel;
    for (auto _ : state) {
        if (tovan::ExportGrid(*grid, &panel, QStringLiteral("报表"), path).status != tovan::ExportStatus::Written) {
            state.SkipWithError("export failed");
        }
    }
}
BENCHMARK(BM_ExportGrid)->Unit(benchmark::kMillisecond)->Iterations(2);

// Scrolling must not slow down with the length of the list: one screen of the 100 000-row grid,
// scrolled near its end, against one screen of a 100-row grid.
void PaintScreen(benchmark::State &state, int rows) {
    auto grid = MakeGrid();
    const nlohmann::json all = nlohmann::json::parse(ReplyText());
    nlohmann::json records = nlohmann::json::array();
    for (int i = 0; i < rows; ++i) records.push_back(all[static_cast<size_t>(i)]);
    FillGrid(*grid, records);
    // Column 9 is "area", which holds just two different shop names, so the painted rows are full
    // of repeated values in the grouped column.
    grid->Columns()[9].SetGroupIndex(1);
    grid->scrollTo(grid->model()->index(rows - 40, 0), QAbstractItemView::PositionAtTop);
    // The pixmap has the grid's size, so both list lengths paint the same number of pixels and
    // differ only in the rows behind them.
    QPixmap target(grid->size());
    for (auto _ : state) grid->render(&target);
}
void BM_PaintScreenOf100Rows(benchmark::State &state) { PaintScreen(state, 100); }
void BM_PaintScreenOf100000Rows(benchmark::State &state) { PaintScreen(state, kRows); }
void BM_PaintScreenOf100000RowsWithScreenReader(benchmark::State &state) {
    // Unlike in the fill benchmark, the reader is here before the grid is made and also hears the
    // set-up, but the clock runs only for the painting.
    const ScreenReader reader;
    PaintScreen(state, kRows);
}
BENCHMARK(BM_PaintScreenOf100Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScreenOf100000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScreenOf100000RowsWithScreenReader)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            // function_name is the bare name that PrintRatios looks up; the full name of a run
            // also carries its settings, such as "/iterations:3".
            const std::string name = run.run_name.function_name;
            // The time is in the run's own unit. Every benchmark here is registered in
            // milliseconds, so the unit cancels out in a ratio; one registered in another unit
            // would distort it.
            seconds_[name] = run.GetAdjustedRealTime();
            for (const auto &[counter, value] : run.counters) counters_[counter] = value;
        }
        // The base class prints the usual result lines; without this call only the ratios would
        // appear.
        ConsoleReporter::ReportRuns(runs);
    }

    // Ratios whose two runs were not selected (--benchmark_filter) are left out.
    void PrintRatios() const {
        std::printf("\n");
        Ratio("fill from JSON / JSON parse alone", "BM_ParseAndFillGrid", "BM_ParseReply", "at most 2x");
        Ratio("export / bare libxlsxwriter loop", "BM_ExportGrid", "BM_BareWorkbookLoop", "at most 1.3x");
        Ratio("one screen painted, 100 000 rows / 100 rows", "BM_PaintScreenOf100000Rows", "BM_PaintScreenOf100Rows",
              "about 1x");
        Ratio("fill with a screen reader listening / without", "BM_ParseAndFillGridWithScreenReader",
              "BM_ParseAndFillGrid", "about 1x");
        Ratio("one screen painted with a screen reader listening / without",
              "BM_PaintScreenOf100000RowsWithScreenReader", "BM_PaintScreenOf100000Rows", "about 1x");
        // The three counters are set together by BM_FilledGridMemory, so finding one means that
        // at() succeeds for the others.
        if (counters_.count("held_per_text")) {
            std::printf("filled grid heap / raw text (%.1f MB): held %.2fx, peak %.2fx (goal: peak at most 3x)\n",
                        counters_.at("text_MB"), counters_.at("held_per_text"), counters_.at("peak_per_text"));
        }
    }

private:
    // Divides the measured time by its floor: 300 ms against 150 ms prints 2.00x. The goal is only
    // printed beside it; a missed goal does not change the exit code.
    void Ratio(const char *what, const char *measured, const char *floor, const char *goal) const {
        if (!seconds_.count(measured) || !seconds_.count(floor)) return;
        std::printf("%s: %.2fx (goal: %s)\n", what, seconds_.at(measured) / seconds_.at(floor), goal);
    }

    std::map<std::string, double> seconds_;
    std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char **argv) {
    // Must precede the QApplication, which picks its platform when constructed. A value already
    // set in the environment is kept, so the run can also use a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ReplyText();  // built once, outside every measurement
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
