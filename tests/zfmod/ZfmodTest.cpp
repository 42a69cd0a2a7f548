// libzfmod.so as a foreign host sees it: loaded with dlopen, called through its C exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "request/DeploySettings.h"
#include "request/RequestCatalogue.h"
#include "request/SignedRequestDecoder.h"
#include "request/TextCodec.h"
#include "tests/zfmod/ExportCases.h"

using namespace tovan;

namespace {

// Runs before the library reads its settings: the deployment file named by ZFMOD_DEPLOY wins
// over zfmod.ini beside the library.
const std::string &DeployCopy() {
    // The lambda runs once per process, on the first call, and later calls get the same path. The
    // process id in the file name keeps test processes that run side by side from overwriting each
    // other's copy.
    static const std::string path = [] {
        std::ifstream in(TOVAN_SOURCE_DIR "/demo/deploy.ini");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // 28 is the length of the searched line with its newline, so the whole line is swapped. If
        // demo/deploy.ini no longer holds exactly this line, find gives npos and replace throws
        // std::out_of_range.
        text.replace(text.find("host=http://127.0.0.1:18080\n"), 28, "host=http://zfmod.test:9000\n");
        const auto file = std::filesystem::temp_directory_path() / ("zfmod-test-" + std::to_string(getpid()) + ".ini");
        std::ofstream(file) << text;
        return file.string();
    }();
    return path;
}

// Owns the loaded library and keeps the settings the tests need to decode its URLs. Both sides
// read the same deployment copy, so they work with the same keys.
class Library {
public:
    Library() {
        // Set before dlopen so that the variable is in place however early the library reads it;
        // the 1 replaces a value inherited from the shell.
        setenv("ZFMOD_DEPLOY", DeployCopy().c_str(), 1);
        // RTLD_NOW makes an unresolved function fail here and not in the middle of a later call.
        // RTLD_LOCAL keeps the library's symbols out of the lookup for modules loaded later.
        handle_ = dlopen(ZFMOD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        settings_ = LoadDeploySettings(DeployCopy());
    }
    // DeployCopy's static path was completed inside this object's constructor, so it is destroyed
    // after this object and can still be read here.
    ~Library() {
        if (handle_) dlclose(handle_);
        std::filesystem::remove(DeployCopy());
    }
    void *handle() const { return handle_; }
    const DeploySettings &settings() const { return settings_; }

    void *Symbol(const char *name) const { return dlsym(handle_, name); }

    // Calls an export whose arguments after the slot are all texts (GBK, nullptr for an absent one).
    void Call(const std::string &name, char **slot, const std::vector<const char *> &a) const {
        void *f = Symbol(name.c_str());
        if (!f) throw std::runtime_error("missing export " + name);
        using T = const char *;
        // A looked-up symbol carries no type, so the number of texts selects the signature to call
        // through. It must equal the export's real parameter count: a mismatch is undefined
        // behaviour that the compiler cannot report.
        switch (a.size()) {
            case 1: reinterpret_cast<void (*)(char **, T)>(f)(slot, a[0]); break;
            case 2: reinterpret_cast<void (*)(char **, T, T)>(f)(slot, a[0], a[1]); break;
            case 3: reinterpret_cast<void (*)(char **, T, T, T)>(f)(slot, a[0], a[1], a[2]); break;
            case 4: reinterpret_cast<void (*)(char **, T, T, T, T)>(f)(slot, a[0], a[1], a[2], a[3]); break;
            case 5: reinterpret_cast<void (*)(char **, T, T, T, T, T)>(f)(slot, a[0], a[1], a[2], a[3], a[4]); break;
            case 6:
                reinterpret_cast<void (*)(char **, T, T, T, T, T, T)>(f)(slot, a[0], a[1], a[2], a[3], a[4], a[5]);
                break;
            case 7:
                reinterpret_cast<void (*)(char **, T, T, T, T, T, T, T)>(f)(slot, a[0], a[1], a[2], a[3], a[4], a[5],
                                                                           a[6]);
                break;
            case 8:
                reinterpret_cast<void (*)(char **, T, T, T, T, T, T, T, T)>(f)(slot, a[0], a[1], a[2], a[3], a[4],
                                                                              a[5], a[6], a[7]);
                break;
            case 9:
                reinterpret_cast<void (*)(char **, T, T, T, T, T, T, T, T, T)>(f)(slot, a[0], a[1], a[2], a[3], a[4],
                                                                                 a[5], a[6], a[7], a[8]);
                break;
            case 14:
                reinterpret_cast<void (*)(char **, T, T, T, T, T, T, T, T, T, T, T, T, T, T)>(f)(
                    slot, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13]);
                break;
            default: throw std::runtime_error("no export takes this many texts");
        }
    }

    // Calls with UTF-8 texts converted to GBK, as a host on a Chinese workstation passes them.
    std::string CallText(const std::string &name, const Texts &utf8) const {
        // The converted texts are complete before the first pointer is taken. Adding to the vector
        // can move its strings, and short ones usually keep their characters inside the string
        // object, so pointers taken in the first loop could dangle.
        Texts gbk;
        for (const auto &t : utf8) gbk.push_back(Utf8ToGbk(t));
        std::vector<const char *> pointers;
        for (const auto &t : gbk) pointers.push_back(t.empty() ? nullptr : t.c_str());
        char *slot = nullptr;
        Call(name, &slot, pointers);
        // Copied before the release, since the text must not be read after it. A null slot becomes
        // an empty string, which is how the tests see that an export gave no URL.
        std::string result = slot ? std::string(slot) : std::string();
        Release(slot);
        return result;
    }

    // The text must go back through the library's own function: a header lies in front of the
    // characters, so the pointer is not one that free() could take.
    void Release(char *text) const { reinterpret_cast<void (*)(char *)>(Symbol("zfmod_release"))(text); }

private:
    void *handle_ = nullptr;
    DeploySettings settings_;
};

const Library &Zfmod() {
    static const Library library;
    return library;
}

// Two 32-bit numbers sit before the characters, the count at -8 and the length at -4. memcpy reads
// them without assuming alignment or breaking the aliasing rules.
std::int32_t CountOf(const char *text) {
    std::int32_t v;
    std::memcpy(&v, text - 8, 4);
    return v;
}
std::int32_t LengthOf(const char *text) {
    std::int32_t v;
    std::memcpy(&v, text - 4, 4);
    return v;
}

class ExportTest : public testing::TestWithParam<ExportCase> {};

// The token is random; it travels scrambled in ranstr, so the terminal's builder can be given
// the very token the library drew and must then produce the same bytes.
TEST_P(ExportTest, GivesTheTerminalsUrlByteForByte) {
    const ExportCase &c = GetParam();
    const std::string gbkUrl = Zfmod().CallText(c.name, c.args);
    ASSERT_FALSE(gbkUrl.empty());
    const std::string url = GbkToUtf8(gbkUrl);
    const auto query = ParseUrlQuery(url.substr(url.find('?') + 1));
    const auto &keys = Zfmod().settings().keys;
    const auto token = UnscrambleHex(query.at("ranstr"), keys.tokenKey);
    ASSERT_TRUE(token);

    SigningContext terminal;
    terminal.requestKey = keys.requestKey;
    terminal.tokenKey = keys.tokenKey;
    terminal.token = [&] { return *token; };
    EXPECT_EQ(url, c.terminal(terminal, c.args));
    // Equal strings alone would not show that a receiver accepts the URL, so the query is also
    // decoded and its signature checked with the same keys.
    EXPECT_EQ(DecodeSignedQuery(query, keys.requestKey, keys.tokenKey).check, SignatureCheck::Valid);
}

INSTANTIATE_TEST_SUITE_P(AllExports, ExportTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ExportCase> &info) { return info.param.name; });

}  // namespace

TEST(Zfmod, LoadsAndExportsExactlyTheNamedFunctions) {
    ASSERT_NE(Zfmod().handle(), nullptr) << dlerror();
    for (const auto &c : Cases()) EXPECT_NE(Zfmod().Symbol(c.name.c_str()), nullptr) << c.name;
    EXPECT_NE(Zfmod().Symbol("echo"), nullptr);
    EXPECT_EQ(Zfmod().Symbol("getversion"), nullptr);  // names are case-sensitive
    EXPECT_EQ(Zfmod().Symbol("_ZN5tovan12Getloginusers"), nullptr);
}

TEST(Zfmod, EchoReturnsAHeapTextWithCountAndLength) {
    char *slot = nullptr;
    Zfmod().Call("echo", &slot, {"abc"});
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot, "abcaaa");
    EXPECT_EQ(CountOf(slot), 1);
    EXPECT_EQ(LengthOf(slot), 6);

    Zfmod().Call("echo", &slot, {nullptr});  // the text in the slot is released first
    // echo appends aaa to its input, so a null text, treated as empty, leaves just those three
    // characters.
    EXPECT_STREQ(slot, "aaa");
    EXPECT_EQ(LengthOf(slot), 3);
    Zfmod().Release(slot);
}

TEST(Zfmod, AnEmptyBaseUsesTheServiceHostOfTheDeploymentFile) {
    const std::string url = Zfmod().CallText("Getversion", {"", "56"});
    // The comparison stops at ranstr= because what follows depends on the random token.
    EXPECT_TRUE(url.starts_with("http://zfmod.test:9000/Zfmod/zfmod/version.php?body=&ranstr=")) << url;
}

TEST(Zfmod, ABadAmountLeavesAnEmptySlotAndReleasesWhatWasThere) {
    char *slot = nullptr;
    // Having a text in the slot first gives the null check below its meaning: the export must have
    // cleared the slot, not just left it alone.
    Zfmod().Call("echo", &slot, {"x"});
    Zfmod().Call("GetPayUrlstr", &slot, {nullptr, "134", nullptr, "abc", "m", "o", "s", nullptr});
    EXPECT_EQ(slot, nullptr);
}

TEST(Zfmod, AConstantTextInTheSlotIsNeverFreed) {
    // The fields copy the layout in front of a heap text, so bytes starts 8 bytes after count. A
    // count of -1 marks a constant; this one lives on the stack, where freeing it would be
    // undefined behaviour.
    struct {
        std::int32_t count = -1;
        std::int32_t length = 5;
        char bytes[6] = "const";
    } constant;
    char *slot = constant.bytes;
    Zfmod().Call("Getversion", &slot, {nullptr, "56"});
    ASSERT_NE(slot, constant.bytes);
    EXPECT_STREQ(constant.bytes, "const");
    Zfmod().Release(slot);
}

TEST(Zfmod, ExportsRunFromManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    // One counter per thread, so the threads write different elements and need no lock. The
    // element type must not be bool, as vector<bool> packs several elements into one byte.
    std::vector<int> valid(8, 0);
    const auto &keys = Zfmod().settings().keys;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // t + i runs from 0 to 56, so the amounts go from 0.5 to 56.5 and stay above the
                // smallest payable one.
                const std::string url =
                    Zfmod().CallText("GetPayUrlstr", {"", "134", "", std::to_string(t + i) + ".5", "m", "o", "s", ""});
                const auto query = ParseUrlQuery(url.substr(url.find('?') + 1));
                valid[t] += DecodeSignedQuery(query, keys.requestKey, keys.tokenKey).check == SignatureCheck::Valid;
            }
        });
    }
    for (auto &thread : threads) thread.join();
    EXPECT_EQ(valid, std::vector<int>(8, 50));
}

TEST(Zfmod, APaymentOrRefundBelowOneFenGivesNoUrl) {
    // One fen is 0.01, so 0.004 and 1e-9 are positive yet too small. inf and nan are spellings
    // that the C number parsers accept, so they need refusing as well as plain non-numbers.
    for (const char *amount : {"-5", "-0.001", "0", "0.004", "1e-9", "inf", "nan"}) {
        EXPECT_EQ(Zfmod().CallText("GetPayUrlstr", {"", "134", "", amount, "m", "o", "s", ""}), "") << amount;
        EXPECT_EQ(Zfmod().CallText("GetFkfspay", {"", "b", "o", "u", "s", "c", amount, "1"}), "") << amount;
        EXPECT_EQ(Zfmod().CallText("GetRefundUrlstr", {"", "t", "o", "m", "10", amount, "s", "u"}), "") << amount;
        EXPECT_EQ(Zfmod().CallText("GetAlirefund", {"", "t", "o", amount, "m", "op", "a"}), "") << amount;
        EXPECT_EQ(Zfmod().CallText("GetAlibarpay", {"", "o", "28", amount, "0", "s", "st", "u", "ap", "p", "sb", "b",
                                                    "", "a"}),
                  "")
            << amount;
    }
    // One fen itself must pass, so the limit is inclusive.
    EXPECT_NE(Zfmod().CallText("GetRefundUrlstr", {"", "t", "o", "m", "10", "0.01", "s", "u"}), "");
}

// Long texts, characters GBK has no place for and bytes that are no GBK at all: a URL, in time.
TEST(Zfmod, LongAndInvalidArgumentsStillGiveAUrl) {
    const std::string longText(64 * 1024, 'x');
    const std::string notGbk(64 * 1024, '\xFF');
    const std::string url = Zfmod().CallText("GetPayUrlstr", {longText, longText, longText, "1", longText, longText, "s", ""});
    EXPECT_TRUE(url.starts_with(longText + "zfmod/wxfkpay.php?body=")) << url.substr(0, 80);
    char *slot = nullptr;
    // These go through Call directly, because CallText would treat them as UTF-8 and the 0xFF
    // bytes would not reach the export.
    const std::vector<const char *> raw = {nullptr, notGbk.c_str(), notGbk.c_str(), "1", "m", notGbk.c_str(), "s", nullptr};
    Zfmod().Call("GetPayUrlstr", &slot, raw);
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(std::string(slot).find("reqmsg="), std::string::npos);
    Zfmod().Release(slot);
}
