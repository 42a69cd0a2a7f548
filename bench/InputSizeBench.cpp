// How the cost of scrambling, unscrambling and GBK conversion grows with the input: each is
// timed on n and on 4n bytes side by side, and the ratio printed. Linear work gives about 4,
// work that goes over the text once per character about 16.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "request/Signing.h"
#include "request/TextCodec.h"

namespace {

double Seconds(const std::function<void()> &work) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The input is `piece` n (then 4n) times, made before the clock starts; `work` gets it and n.
void Report(const char *name, const std::string &piece, size_t n,
            const std::function<void(const std::string &, size_t)> &work) {
    const auto repeated = [&piece](size_t times) {
        std::string text;
        text.reserve(piece.size() * times);
        for (size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    const std::string shortText = repeated(n), longText = repeated(4 * n);
    const double small = Seconds([&] { work(shortText, n); });
    const double large = Seconds([&] { work(longText, 4 * n); });
    std::printf("%-44s n=%-7zu %9.4f s  4n %9.4f s  ratio %5.1f\n", name, n, small, large, large / small);
}

}  // namespace

int main() {
    std::printf("ratio of 4n to n: about 4 when linear, about 16 when quadratic\n");
    for (const std::string key : {"k", "H0iCpwvkNgk4m5bB"}) {
        const std::string name = "ScrambleHex + UnscrambleHex, key of " + std::to_string(key.size());
        Report(name.c_str(), "Z", 64 * 1024, [&](const std::string &data, size_t n) {
            if (tovan::UnscrambleHex(tovan::ScrambleHex(data, key), key)->size() != n) std::abort();
        });
    }
    Report("Utf8ToGbk, characters GBK cannot hold", "\xF0\x9F\x98\x80", 4096, [](const std::string &text, size_t n) {
        if (tovan::Utf8ToGbk(text).size() != n) std::abort();
    });
    Report("Utf8ToGbk, Chinese text", "商", 65536, [](const std::string &text, size_t n) {
        if (tovan::Utf8ToGbk(text).size() != 2 * n) std::abort();
    });
    return 0;
}
