// zfmod.dll as Windows hosts see it: its export and import tables, and a Windows host program
// run under Wine that loads it by name and calls every export. The URLs it prints must be the
// terminal's own, byte for byte, for the token each one carries.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "request/DeploySettings.h"
#include "request/RequestCatalogue.h"
#include "request/SignedRequestDecoder.h"
#include "request/TextCodec.h"
#include "tests/zfmod/ExportCases.h"

using namespace tovan;

namespace {

namespace fs = std::filesystem;

// status is the exit code; it stays -1 if the command could not be started and becomes -1 if it
// was ended by a signal, so a test for 0 covers both.
struct CommandRun {
    int status = -1;
    std::string output;
};

CommandRun Command(const std::string &command) {
    CommandRun run;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
    const int status = pclose(pipe);
    std::erase(run.output, '\r');  // Windows programs end their lines with CR LF
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Makes one shell word of a text. A single quote cannot be escaped inside single quotes, so each
// one closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string &text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Wine's own prefix inside the build folder, made once (its first start costs the most).
std::string WineEnvironment() {
    // Debug output is turned off because it would mix with the lines the tests parse, and mscoree
    // and mshtml are disabled so that Wine does not ask to install Mono and Gecko. The space at
    // the end separates the assignments from the program name that callers append.
    return "WINEPREFIX=" + Quoted(WINE_PREFIX) + " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ";
}

class WinePrefix : public testing::Environment {
public:
    void SetUp() override {
        // An initialised prefix holds system.reg, so later runs skip the slow first start.
        // wineserver -w waits for that prefix's server to end, so the tests do not begin while the
        // prefix is still being set up.
        if (!fs::exists(fs::path(WINE_PREFIX) / "system.reg")) {
            const CommandRun boot =
                Command(WineEnvironment() + WINE_BOOT + " -i && " + WineEnvironment() + WINE_SERVER + " -w");
            ASSERT_EQ(boot.status, 0) << boot.output;
        }
    }
};

// Registers at static initialisation, before the tests run; the variable is there to make the call
// happen. Googletest takes ownership of the object, so nothing here deletes it.
const testing::Environment *const prefix = testing::AddGlobalTestEnvironment(new WinePrefix);

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps the index within 0 to 15 for bytes above 0x7F: 0xC9 gives 12 and 9,
    // hence c9.
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// Works on digit pairs and ignores a lone last digit. The host's dash for no text would come out
// as an empty string, so the URL checks test for the dash first.
std::string Unhex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Wine maps drive Z: to the Unix root by default, so /tmp/a.ini becomes Z:\tmp\a.ini.
std::string WindowsPath(const fs::path &path) {
    std::string text = "Z:" + path.string();
    for (char &c : text) c = c == '/' ? '\\' : c;
    return text;
}

// The spelling of every export and its ordinal, as hosts that import by ordinal rely on.
std::map<std::string, int> ExpectedOrdinals() {
    std::map<std::string, int> ordinals{{"echo", 1}};
    // The position fixes the ordinal: the first name gets 0 + 2 = 2 and the last of the 27 gets 26
    // + 2 = 28, between echo at 1 and zfmod_release at 29. A name inserted in the middle would
    // shift the expected numbers after it.
    const std::vector<std::string> order = {
        "GetFkfsBillUrlstr",   "UpdateAllBillUrlstr", "GetSaveJB",         "GetNewJB",
        "GetFkfspay",          "GetAlirefund",        "GetAliQuery",       "GetAlibarpay",
        "GetAlipayBillUrlstr", "GetPaycodeadrUrlstr", "Getversion",        "GetCloseUrlstr",
        "GetReverseUrlstr",    "GetUpdateusers",      "GetChangeusers",    "UpdateBillUrlstr",
        "GetVipbillUrlstr",    "GetpayBillUrlstr",    "GetBillstrUrlstr",  "Getloginusers",
        "GetBillUrlstr",       "GetVipRefundUrlstr",  "GetShopcodeUrlstr", "GetPaycodeUrlstr",
        "GetRefundUrlstr",     "GetQueryUrlstr",      "GetPayUrlstr"};
    for (size_t i = 0; i < order.size(); ++i) ordinals[order[i]] = static_cast<int>(i) + 2;
    ordinals["zfmod_release"] = 29;
    return ordinals;
}

// The parameter is an architecture name that serves twice: as a folder of the Windows build and as
// the prefix of the MinGW objdump.
class ZfmodWindows : public testing::TestWithParam<std::string> {
protected:
    fs::path Bin() const { return fs::path(ZFMOD_WINDOWS_BUILD) / GetParam() / "bin"; }
    std::string Objdump() const {
        return Command(GetParam() + "-w64-mingw32-objdump -p " + Quoted((Bin() / "zfmod.dll").string())).output;
    }

    // Runs the Windows host in the DLL's folder with the calls of `input`.
    CommandRun Host(const std::string &input, const std::string &environment = "") const {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the host opens it.
        std::ofstream(Bin() / "zfmod-calls.txt", std::ios::binary) << input;
        return Command("cd " + Quoted(Bin().string()) + " && " + environment + WineEnvironment() + WINE_PROGRAM +
                       " zfmod_wine_host.exe zfmod-calls.txt");
    }
};

TEST_P(ZfmodWindows, ExportsThePlainNamesAtTheirOrdinalsAndNothingElse) {
    const std::string table = Objdump();
    std::istringstream in(table.substr(table.find("[Ordinal/Name Pointer] Table")));
    int base = 0;
    std::istringstream(table.substr(table.find("Ordinal Base") + 12)) >> base;
    ASSERT_EQ(base, 1) << table;
    std::map<std::string, int> exported;
    std::string line;
    // Drops the table's heading, which has a bracket of its own; the rows then end at the first
    // line without one.
    std::getline(in, line);
    while (std::getline(in, line) && line.find('[') != std::string::npos) {
        const size_t close = line.find(']');
        // The table holds zero-based indexes, so the base is added: a row like [   1]
        // GetFkfsBillUrlstr gives 1 + 1 = 2. stoi skips the padding and stops at the closing
        // bracket, and the name starts two characters past that bracket.
        exported[line.substr(close + 2)] = std::stoi(line.substr(line.find('[') + 1, close)) + base;
    }
    EXPECT_EQ(exported, ExpectedOrdinals()) << table;
}

TEST_P(ZfmodWindows, ImportsOnlyDllsOfWindowsItself) {
    const std::string table = Objdump();
    std::set<std::string> imported;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (const size_t at = line.find("DLL Name: "); at != std::string::npos) {
            std::string name = line.substr(at + 10);
            // Windows ignores case in DLL names, so they are folded before comparing. The cast to
            // unsigned char is needed because tolower is undefined for most negative values.
            for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            imported.insert(name);
        }
    }
    // The set must match exactly, so a compiler runtime DLL that hosts would have to ship along
    // makes this fail.
    EXPECT_EQ(imported, (std::set<std::string>{"bcrypt.dll", "kernel32.dll", "msvcrt.dll"})) << table;
}

// The host checks the texts, their heap and the exports by name and ordinal itself; the URLs
// of the listed calls and of its threads are checked here against the terminal's builders.
TEST_P(ZfmodWindows, HostCallsEveryExportAndGetsTheTerminalsUrls) {
    std::ifstream demo(TOVAN_SOURCE_DIR "/demo/deploy.ini");
    std::string text((std::istreambuf_iterator<char>(demo)), {});
    text.replace(text.find("host=http://127.0.0.1:18080\n"), 28, "host=http://zfmod.test:9000\n");
    // The name differs from zfmod.ini, so the DLL has to reach this host setting through
    // ZFMOD_DEPLOY and not by finding a file beside itself.
    const fs::path deploy = Bin() / "named-deploy.ini";
    std::ofstream(deploy) << text;
    const DeploySettings settings = ParseDeploySettings(text, deploy.string());

    std::vector<ExportCase> cases = Cases();
    // An empty base makes the library use the host of the deployment file; the builder gets the
    // same base through fallbackBase, set below.
    cases.push_back({"Getversion", {"", "56"}, [](auto &c, auto &a) { return Getversion(c, a[0], a[1]); }});
    std::string input;
    for (const ExportCase &c : cases) {
        input += c.name;
        // Hex keeps the GBK bytes clear of the tabs and line ends that separate the fields. The
        // text 56 is written as 3536.
        for (const std::string &arg : c.args) input += "\t" + (arg.empty() ? std::string("-") : Hex(Utf8ToGbk(arg)));
        input += "\n";
    }
    const CommandRun run = Host(input, "ZFMOD_DEPLOY=" + Quoted(WindowsPath(deploy)) + " ");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("FAIL"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("host: passed"), std::string::npos) << run.output;

    SigningContext terminal;
    terminal.requestKey = settings.keys.requestKey;
    terminal.tokenKey = settings.keys.tokenKey;
    terminal.fallbackBase = settings.DefaultServiceBase();
    auto tokenOf = [&](const std::string &url) {
        return UnscrambleHex(ParseUrlQuery(url.substr(url.find('?') + 1)).at("ranstr"), settings.keys.tokenKey);
    };
    std::istringstream out(run.output);
    // The host must print its url lines in the order of the input, since this index pairs each
    // line with its case.
    size_t next = 0;
    int threads = 0;
    for (std::string line; std::getline(out, line);) {
        std::istringstream fields(line);
        std::string kind, name, hex;
        int count = 0, length = 0;
        fields >> kind;
        // Thread lines are read without a case name, so their URLs are checked for a valid
        // signature and not against a builder.
        if (kind == "thread") {
            fields >> hex;
            ASSERT_NE(hex, "-");
            const std::string url = GbkToUtf8(Unhex(hex));
            EXPECT_EQ(DecodeSignedQuery(ParseUrlQuery(url.substr(url.find('?') + 1)), settings.keys.requestKey,
                                        settings.keys.tokenKey)
                          .check,
                      SignatureCheck::Valid)
                << url;
            ++threads;
            continue;
        }
        if (kind != "url") continue;
        fields >> name >> hex >> count >> length;
        ASSERT_LT(next, cases.size());
        const ExportCase &c = cases[next++];
        ASSERT_EQ(name, c.name);
        ASSERT_NE(hex, "-") << c.name;
        const std::string gbk = Unhex(hex);
        EXPECT_EQ(count, 1) << c.name;
        // The length counts GBK bytes, so it is compared before the conversion to UTF-8.
        EXPECT_EQ(length, static_cast<int>(gbk.size())) << c.name;
        const std::string url = GbkToUtf8(gbk);
        const auto token = tokenOf(url);
        ASSERT_TRUE(token) << url;
        // The callback refers to the token of this iteration, so it is set anew for each line
        // before the builder runs.
        terminal.token = [&] { return *token; };
        EXPECT_EQ(url, c.terminal(terminal, c.args)) << c.name;
    }
    EXPECT_EQ(next, cases.size());
    EXPECT_EQ(threads, 100);
}

TEST_P(ZfmodWindows, ReadsZfmodIniBesideTheDll) {
    const CommandRun run = Host("Getversion\t-\t" + Hex("56") + "\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string base = LoadDeploySettings((Bin() / "zfmod.ini").string()).DefaultServiceBase();
    // Each byte becomes exactly two digits, so the hex of a URL's beginning is also the beginning
    // of the URL's hex, and the random token after ranstr= does not matter.
    const std::string expected = "url Getversion " + Hex(base + "zfmod/version.php?body=&ranstr=");
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
}

// GBK bytes that are not characters become U+FFFD one byte at a time, and characters GBK cannot
// hold or broken UTF-8 become "?", on Windows as on Linux; the user-defined codes too.
TEST_P(ZfmodWindows, ConvertsGbkAsTheLinuxLibraryDoes) {
    // g converts from GBK and u from UTF-8. The cases include a lead byte cut off at the end, an
    // overlong form, a surrogate and a five-byte form. Some literals are split because a hex
    // escape takes in the hex digits that follow it: \x20abc would be read as one number.
    const std::vector<std::pair<char, std::string>> texts = {
        {'g', Utf8ToGbk("商家微信支付")},
        {'g',
         "\x81\x20"
         "abc"},
        {'g', "ab\xB0"},
        {'g', "\xFF\xC9\xCC"},
        {'g', Utf8ToGbk("收银员") + "\x81"},
        {'u', "商家微信支付 ok"},
        {'u', "\xF0\x9F\x98\x80x"},
        {'u',
         "\xE5\x95"
         "a"},
        {'u',
         "\x80\x80"
         "b"},
        {'u', "\xC0\xAF"},
        {'u', "\xED\xA0\x80z"},
        {'u', "é ß ①"},
        {'u', "\xF8\x88\x80\x80\x80"},
        {'g', "\xA2\xE3" "a"},  // a user-defined code: a private-use character in code page 936
        {'u', "\xEE\x9D\xAC" "b"},
    };
    std::string input;
    std::string expected;
    for (const auto &[direction, text] : texts) {
        input += std::string(1, direction) + " " + Hex(text) + "\n";
        // The expected line comes from this process's own codec, so the test compares the two
        // builds with each other and not with a fixed table.
        expected += "codec " + Hex(direction == 'g' ? GbkToUtf8(text) : Utf8ToGbk(text)) + "\n";
    }
    std::ofstream(Bin() / "codec-texts.txt", std::ios::binary) << input;
    const CommandRun run = Command("cd " + Quoted(Bin().string()) + " && " + WineEnvironment() + WINE_PROGRAM +
                                   " zfmod_codec_check.exe codec-texts.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, expected);
}

// The macro expands to the list of architecture names, so the whole suite runs once for each
// build, with its name in the test name.
INSTANTIATE_TEST_SUITE_P(Builds, ZfmodWindows, testing::ValuesIn(std::vector<std::string>{ZFMOD_WINDOWS_ARCHS}),
                         [](const testing::TestParamInfo<std::string> &info) { return info.param; });

}  // namespace
