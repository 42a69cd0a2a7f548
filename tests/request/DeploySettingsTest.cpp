/*
 * Parses deployment settings from a text held in memory and from the demo file on disk, and checks
 * the values, the derived service base and the errors. Most tests start from the valid text kValid
 * and change one entry through With(), so a failure can be traced to that entry. Bad content and
 * an unreadable file are both expected as DeployError.
 */
#include <gtest/gtest.h>

#include "request/DeploySettings.h"

using namespace tovan;

namespace {

// The three keys are 16, 15 and 17 characters long, matching the lengths checked for the demo
// file. There is no ca_file entry, which lets a test confirm that leaving it out gives an empty
// string.
const std::string kValid = R"(
[service]
host=http://127.0.0.1:9/
phone=400
[keys]
request_key=0123456789abcdef
token_key=0123456789abcde
exchange_key=0123456789abcdefg
[links]
odd=[["&t","!g"],["1","h"]]
even=[]
zero=[]
normalize=[["a","0"]]
[passwords]
maintenance=$argon2id$x
)";

// Replaces the first occurrence only. The searched text must exist in kValid: otherwise find()
// returns npos and replace() throws std::out_of_range, which would look like a parser failure.
std::string With(const std::string &from, const std::string &to) {
    std::string text = kValid;
    text.replace(text.find(from), from.size(), to);
    return text;
}

}  // namespace

// The path is built from a macro holding the source directory, so the test does not depend on the
// working directory. Calling front() requires that the demo file has at least one pair in both the
// odd and the even table.
TEST(DeploySettings, TheDemoFileLoadsWithKeysOfTheirLengths) {
    const DeploySettings s = LoadDeploySettings(TOVAN_SOURCE_DIR "/demo/deploy.ini");
    EXPECT_EQ(s.keys.requestKey.size(), 16u);
    EXPECT_EQ(s.keys.tokenKey.size(), 15u);
    EXPECT_EQ(s.keys.exchangeKey.size(), 17u);
    EXPECT_EQ(s.links.odd.front().first.size(), 2u);
    EXPECT_EQ(s.links.even.front().first.size(), 2u);
    EXPECT_TRUE(s.passwords.maintenance.starts_with("$argon2id$"));
    EXPECT_EQ(s.DefaultServiceBase(), "http://127.0.0.1:18080/Zfmod/");
}

TEST(DeploySettings, ReadsEveryValueAndBuildsTheDefaultBase) {
    const DeploySettings s = ParseDeploySettings(kValid, "deploy.ini");
    EXPECT_EQ(s.DefaultServiceBase(), "http://127.0.0.1:9/Zfmod/");
    EXPECT_EQ(s.service.phone, "400");
    EXPECT_EQ(s.links.odd, (ReplacementList{{"&t", "!g"}, {"1", "h"}}));
    EXPECT_EQ(s.passwords.maintenance, "$argon2id$x");
    EXPECT_EQ(s.service.caFile, "");
}

TEST(DeploySettings, ReadsTheExtraCaFile) {
    const DeploySettings s = ParseDeploySettings(With("phone=400", "phone=400\nca_file=certs/service-ca.pem"), "deploy.ini");
    EXPECT_EQ(s.service.caFile, "certs/service-ca.pem");
}

// Each entry damages one line of the valid text: a key that is too short, a key containing a
// space, a pair with one element, and a value that is not JSON.
TEST(DeploySettings, RefusesWrongKeysAndTablesNamingTheFile) {
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"request_key=0123456789abcdef", "request_key=short"},
        {"token_key=0123456789abcde", "token_key=0123456789abc de"},
        {"odd=[[\"&t\",\"!g\"],[\"1\",\"h\"]]", "odd=[[\"&t\"]]"},
        {"normalize=[[\"a\",\"0\"]]", "normalize=not json"},
    };
    for (const auto &[from, to] : faults) {
        try {
            ParseDeploySettings(With(from, to), "/opt/tovan/deploy.ini");
            // Reached only when parsing did not throw. It records the failure without ending the
            // loop, so the remaining faults are still tried.
            ADD_FAILURE() << to;
        } catch (const DeployError &e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("/opt/tovan/deploy.ini: ")) << e.what();
        }
    }
    EXPECT_THROW(LoadDeploySettings("/nonexistent/deploy.ini"), DeployError);
}
