// A month list of 20 000 orders from the counterpart: the reply as it arrives, written into the
// transactions page's list grid by the page itself, against a bare JSON parse of the same reply,
// side by side in one run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "cashier/TF_MAIN.h"
#include "counterpart/Counterpart.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/Exchange.h"
#include "session/AppSettings.h"
#include "transactions/TransactionsPage.h"

namespace {

constexpr int kOrders = 20000;
const std::string kSourceDir = TOVAN_SOURCE_DIR;

// The zfmodbill reply of November 2026 after 20 000 WeChat orders were stored at the counterpart.
const QString &ReplyText() {
    // Built once, on the first call; main makes that call before the benchmarks run, so storing
    // and fetching the orders is in neither timing. The counterpart lives only inside this lambda,
    // and the text outlives it.
    static const QString text = [] {
        tovan::counterpart::Counterpart service(tovan::counterpart::Options{
            kSourceDir + "/demo/deploy.ini", "", kSourceDir + "/demo/counterpart-seed.json", true, {}});
        service.Start(0);
        // The recursive query counts i from 1 to kOrders and derives each order from it. For i =
        // 1: bill 88880001SB00000001, total 101 fen, cash 91, time_end 20261102010107. The day is
        // 1 + i % 30, so every order falls within the month asked for below.
        service.Execute(
            "INSERT INTO orders (bill, way, companyid, shopid, merchant, total_fen, cash_fen, state, transaction_id, "
            "time_end, created, device_info, operator) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kOrders) + ") "
            "SELECT printf('88880001SB%08d', i), 'wx', '8888', '0001', '1900012345', 100 + i % 5000, 90 + i % 5000, "
            "'SUCCESS', printf('4200%016d', i), printf('202611%02d%02d%02d%02d', 1 + i % 30, i % 24, i % 60, i * 7 % 60), "
            "'20261101000000', '松溪茶餐厅', '前台1号' FROM n");
        tovan::AppSettings settings;
        if (tovan::LoadDeployment(settings, tovan::ProgramFolder(QString::fromStdString(kSourceDir + "/demo"))))
            std::fprintf(stderr, "demo deploy.ini not read\n");
        const std::string base = service.BaseUrl() + "/Zfmod/";
        const tovan::ExchangeResult reply = tovan::BlockingExchange().Send(tovan::ExchangeRequest::Get(
            QString::fromStdString(tovan::GetpayBillUrlstr(tovan::RequestSigning(settings), base, "20261101",
                                                           "20261130", "0", "8888", "'-1','0001'", "前台1号", "0"))));
        if (!reply.ok) std::fprintf(stderr, "list not fetched: %s\n", qPrintable(reply.error));
        return reply.Text();
    }();
    return text;
}

// The conversion to UTF-8 is timed along with the parse. Parsing starts at the first '[', which
// skips whatever precedes the array; a reply without one makes substr throw.
void BM_BareJsonParse(benchmark::State &state) {
    for (auto _ : state) {
        const std::string utf8 = ReplyText().toStdString();
        benchmark::DoNotOptimize(nlohmann::json::parse(utf8.substr(utf8.find('['))));
    }
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond)->Iterations(10);

// Window and page are set up once, outside the timed loop, so each iteration measures only Reply
// filling the same grid again.
void BM_ReplyToGrid(benchmark::State &state) {
    QTemporaryDir folder;
    TF_MAIN main{tovan::ProgramFolder(folder.path())};
    auto *page = new tovan::TransactionsPage(main);
    main.AddPage(page);
    main.resize(1103, 682);
    main.show();
    main.ShowPage(QStringLiteral("pl5"));
    for (auto _ : state) page->Reply(tovan::kWeChatList, ReplyText());
    state.counters["rows"] = page->StringGrid1->RowCount() - 1;
}
BENCHMARK(BM_ReplyToGrid)->Unit(benchmark::kMillisecond)->Iterations(10);

// Keeps each benchmark's time while the console table is printed as usual, so the two can be
// compared after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        // The time is per iteration in the benchmark's own unit, here milliseconds in spite of the
        // map's name. The ratio holds because both benchmarks use the same unit. Keying by
        // function name leaves out suffixes such as the iteration count.
        for (const Run &run : runs) seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio() const {
        // A filter on the command line can leave one benchmark out; then there is no ratio to
        // print. With 30 ms for the grid and 20 ms for the parse it prints 1.50x.
        if (!seconds_.count("BM_ReplyToGrid") || !seconds_.count("BM_BareJsonParse")) return;
        std::printf("\nmonth list of %d orders, reply -> grid filled / bare JSON parse: %.2fx (goal: at most 1.5x)\n",
                    kOrders, seconds_.at("BM_ReplyToGrid") / seconds_.at("BM_BareJsonParse"));
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char **argv) {
    // Qt reads the platform when QApplication is constructed, so the default has to be set first.
    // A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("reply: %lld characters\n", static_cast<long long>(ReplyText().size()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
