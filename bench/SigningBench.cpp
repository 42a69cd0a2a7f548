// Signing cost against its floor (one MD5 of the same canonical query), and zfmod's
// throughput from one thread against eight. Prints the ratios after the usual table.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

#include "request/RequestCatalogue.h"
#include "request/Signing.h"

namespace {

// Times the MD5 of a ready canonical query, the full signing of the same parameter list, and calls
// into the zfmod library from one and from eight threads. The reporter passes each result on to
// the console and keeps its time and item rate by benchmark name, so the benchmarks must run
// before the ratios are asked for. Signing time is then divided by MD5 time, and the eight-thread
// rate by the one-thread rate.
const tovan::SigningContext &Context() {
    static const tovan::SigningContext context = [] {
        tovan::SigningContext c;
        c.requestKey = "H0iCpwvkNgk4m5bB";
        c.tokenKey = "5c-ID$X93ve-6Y*";
        c.fallbackBase = "http://127.0.0.1:18080/Zfmod/";
        return c;
    }();
    return context;
}

// A typical code payment's list.
tovan::RequestParams PaymentList() {
    return {"auth_code-134567890123456789", "shopid-1024", "total-1230", "sjid-1900000109",
            "goods_tag-[{\"id\":\"8\",\"n\":1}]", "bill-W20261218093000b4f"};
}

void BM_Md5OfCanonicalQuery(benchmark::State &state) {
    tovan::RequestParams list = PaymentList();
    // Made before the loop, so the floor holds the hash alone and none of the work of building the
    // query.
    const std::string query = tovan::CanonicalQuery(list);
    for (auto _ : state) benchmark::DoNotOptimize(tovan::Md5Hex(query));
}
BENCHMARK(BM_Md5OfCanonicalQuery);

// The list is the caller's input, consumed by signing: lists are made in batches outside the
// timed region so only the signature is measured.
void BM_BuildSignedUrl(benchmark::State &state) {
    // An empty batch and a zero index are equal, so the first iteration already fills the batch;
    // after 4096 signatures they meet again and fresh lists are made. The cost of stopping the
    // clock is thus spread over 4096 calls.
    std::vector<tovan::RequestParams> batch;
    size_t next = 0;
    for (auto _ : state) {
        if (next == batch.size()) {
            state.PauseTiming();
            batch.assign(4096, PaymentList());
            next = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(
            tovan::BuildSignedUrl(batch[next++], Context(), "", "商家微信支付", "wxfkpay", tovan::kRouteZfmod));
    }
}
BENCHMARK(BM_BuildSignedUrl);

using PayExport = void (*)(char **, const char *, const char *, const char *, const char *, const char *,
                           const char *, const char *, const char *);
using Release = void (*)(char *);

struct Zfmod {
    // Members are initialised in the order they are declared, so the handle must stay first: both
    // lookups read it, and stay null when loading failed.
    void *handle = dlopen(ZFMOD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    PayExport pay = handle ? reinterpret_cast<PayExport>(dlsym(handle, "GetPayUrlstr")) : nullptr;
    Release release = handle ? reinterpret_cast<Release>(dlsym(handle, "zfmod_release")) : nullptr;
};

// The first caller loads the library while other threads wait for it, so the eight-thread run
// shares one copy.
const Zfmod &Library() {
    static const Zfmod library;
    return library;
}

void BM_ZfmodGetPayUrlstr(benchmark::State &state) {
    const Zfmod &z = Library();
    if (!z.pay) {
        state.SkipWithError("libzfmod.so could not be loaded");
        return;
    }
    char *slot = nullptr;
    for (auto _ : state) {
        z.pay(&slot, nullptr, "134567890123456789", nullptr, "12.30", "1900000109", "W20261218093000b4f", "1024",
              nullptr);
        benchmark::DoNotOptimize(slot);
    }
    z.release(slot);
    // This yields the items_per_second counter that the reporter reads for the scaling ratio.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZfmodGetPayUrlstr)->Threads(1)->Threads(8)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            const std::string name = run.benchmark_name();
            nanoseconds_[name] = run.GetAdjustedRealTime();
            if (run.counters.count("items_per_second")) rates_[name] = run.counters.at("items_per_second");
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const double floor = nanoseconds_.at("BM_Md5OfCanonicalQuery");
        const double signing = nanoseconds_.at("BM_BuildSignedUrl");
        std::printf("\nsigning / MD5 floor: %.2fx (goal: at most 5x)\n", signing / floor);
        const auto one = rates_.find("BM_ZfmodGetPayUrlstr/real_time/threads:1");
        const auto eight = rates_.find("BM_ZfmodGetPayUrlstr/real_time/threads:8");
        if (one != rates_.end() && eight != rates_.end()) {
            // An unknown core count is reported as 0 and taken as 1; more than eight cores cannot
            // help eight threads. With 4 cores the goal is 2.80x, with 16 it is 0.7 x 8 = 5.60x.
            const double cores = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
            const double scaling = eight->second / one->second;
            std::printf("zfmod 8 threads / 1 thread: %.2fx; goal at least %.2fx (0.7 x min(8, cores) = 0.7 x %.0f)\n",
                        scaling, 0.7 * cores, cores);
        }
    }

private:
    std::map<std::string, double> nanoseconds_;
    std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
