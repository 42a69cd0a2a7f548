#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "request/DeploySettings.h"
#include "request/LinkCodes.h"
#include "request/SignedRequestDecoder.h"

using namespace tovan;

namespace {

// Loaded on first use and kept for the whole run. LinkContext stores a pointer to this object, so
// it must not be replaced by a temporary.
const LinkTables &DemoTables() {
    static const DeploySettings settings = LoadDeploySettings(TOVAN_SOURCE_DIR "/demo/deploy.ini");
    return settings.links;
}

// The date function counts from a fixed day 18, so a validity of 3 days gives "2026/12/21". The
// program folder deliberately ends in a name prefix and not a separator: order W2026 is written as
// "tovan-linkcodes-W2026.bmp" directly in the temporary directory, and no folder has to be created
// first.
LinkContext Context(int digit) {
    LinkContext c;
    c.tables = &DemoTables();
    c.companyId = "C88";
    c.shopId = "1024";
    c.invoicePage = "http://pay.test/invoice/fp/gotoFP.php";
    c.pointsPage = "http://pay.test/jf/points.php";
    c.programFolder = (std::filesystem::temp_directory_path() / "tovan-linkcodes-").string();
    c.dateAfterDays = [](int days) { return "2026/12/" + std::to_string(18 + days); };
    c.linkDigit = [digit] { return digit; };
    return c;
}

// Writes the link itself as the "bitmap", so a test can read back what the QR code would carry.
class TextWriter : public QrImageWriter {
public:
    // Keeps the module size, margin and level in that order for a later comparison; each call
    // overwrites the previous values.
    bool WriteQrImage(const std::string &text, const std::string &path, int module, int margin, int level) override {
        settings = {module, margin, level};
        std::ofstream(path) << text;
        return true;
    }
    std::vector<int> settings;
};

// Stands for a failed write, to show how the image functions report it.
class RefusingWriter : public QrImageWriter {
public:
    bool WriteQrImage(const std::string &, const std::string &, int, int, int) override { return false; }
};

std::string ReadFile(const std::string &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// "31C3" is the published check value of CRC-16/XMODEM for "123456789". The register starts at
// zero, so both the empty text and a single zero byte give 0, which is written as "00" and not
// padded to four digits.
TEST(Crc16Hex, IsXmodemInUpperCaseHexOfAtLeastTwoDigits) {
    EXPECT_EQ(Crc16Hex("123456789"), "31C3");
    EXPECT_EQ(Crc16Hex(""), "00");
    EXPECT_EQ(Crc16Hex("A"), "58E5");
    EXPECT_EQ(Crc16Hex(std::string(1, '\0')), "00");
}

// Random suffixes may repeat, so the test asks for more than 400 different ones out of 500 instead
// of demanding that all differ.
TEST(UniqueSuffix, IsTwoToFourCharactersWithoutTheTablesReplacementLetters) {
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) {
        const std::string suffix = UniqueSuffix(DemoTables());
        ASSERT_GE(suffix.size(), 2u);
        ASSERT_LE(suffix.size(), 4u);
        EXPECT_EQ(suffix.find_first_not_of("0123456789bf"), std::string::npos) << suffix;
        seen.insert(suffix);
    }
    EXPECT_GT(seen.size(), 400u);
}

// With the demo tables a, c, d and e become 0, 2, 4 and 6, while b, f and the digit stay. This
// matches the characters that the suffix test above allows.
TEST(DigitNormalize, ChangesOnlyTheLettersTheTablesUse) {
    EXPECT_EQ(DigitNormalize("a1bcdef", DemoTables()), "01b246f");
}

class LinkScrambleTest : public testing::TestWithParam<int> {};

// Runs once for each digit from 0 to 9. No dot, equals sign, ampersand or digit may remain
// visible, yet decoding needs only the tables and not the digit, so the scrambled text itself must
// tell the decoder which digit was used. The slashes of the date are not among the forbidden
// characters.
TEST_P(LinkScrambleTest, HidesTheLinkCharactersAndTheServiceDecodesIt) {
    const std::string text = "s=C88S1024&t=12.30&b=W20261218093000b4f&m=2026/12/21&r=备注&f=1";
    const std::string scrambled = LinkScramble(text, GetParam(), DemoTables());
    EXPECT_EQ(scrambled.find_first_of(".=&0123456789"), std::string::npos) << scrambled;
    EXPECT_EQ(LinkUnscramble(scrambled, DemoTables()), text);
}

INSTANTIATE_TEST_SUITE_P(Digits, LinkScrambleTest, testing::Range(0, 10));

TEST(InvoiceLinkParam, CarriesShopAmountOrderValidityRemarkAndType) {
    LinkContext c = Context(3);
    c.invoiceQrDays = "3";
    const auto decoded = LinkUnscramble(InvoiceLinkParam(c, "W2026", "12.30", "靠窗", "2"), DemoTables());
    EXPECT_EQ(decoded, "s=C88S1024&t=12.30&b=W2026&m=2026/12/21&r=靠窗&f=2");
}

// A remark's characters that the tables use as stand-ins come back as "&" or "=": such a link
// is not made, whichever digit is drawn; a remark of other characters goes.
TEST(InvoiceLinkParam, IsNotMadeWhenTheServiceWouldReadFieldsOfTheRemarksOwn) {
    for (int digit = 0; digit < 10; ++digit) {
        EXPECT_EQ(InvoiceLinkParam(Context(digit), "W1", "1", "(f*9_fy9*fg9", "1"), "") << digit;
        EXPECT_EQ(LinkUnscramble(InvoiceLinkParam(Context(digit), "W1", "1", "靠窗 5号", "1"), DemoTables()),
                  "s=C88S1024&t=1&b=W1&r=靠窗 5号&f=1")
            << digit;
    }
}

// The m field disappears completely when there is no usable validity, whereas an empty remark
// still leaves "r=" in the text.
TEST(InvoiceLinkParam, SendsNoExpiryForZeroOrNonNumericValidity) {
    for (const std::string days : {"0", "", "abc", "-2"}) {
        LinkContext c = Context(8);
        c.invoiceQrDays = days;
        const auto decoded = LinkUnscramble(InvoiceLinkParam(c, "W1", "1", "", "1"), DemoTables());
        EXPECT_EQ(decoded, "s=C88S1024&t=1&b=W1&r=&f=1") << days;
    }
}

// The image link has neither a remark nor an expiry field, unlike the parameter text tested above.
// The path is asserted first because the link is then read from that file.
TEST(InvoiceQrImage, WritesTheInvoiceLinkUnderTheOrderIdWithTheSymbolSettings) {
    const LinkContext c = Context(0);
    TextWriter writer;
    const std::string path = InvoiceQrImage(c, writer, "W2026", "8.80", "1");
    ASSERT_EQ(path, c.programFolder + "W2026.bmp");
    EXPECT_EQ(writer.settings, (std::vector<int>{6, 1, 8}));
    const std::string link = ReadFile(path);
    const std::string prefix = "http://pay.test/invoice/fp/gotoFP.php?rsg=";
    ASSERT_TRUE(link.starts_with(prefix));
    // The order matters: percent encoding was applied last when the link was built, so it has to
    // be removed before unscrambling.
    EXPECT_EQ(LinkUnscramble(PercentDecode(link.substr(prefix.size())), DemoTables()), "s=C88S1024&t=8.80&b=W2026&f=1");
    std::filesystem::remove(path);
}

TEST(PointsQrImage, EndsWithThePointsRemarkAndNeedsAPointsPage) {
    LinkContext c = Context(5);
    TextWriter writer;
    const std::string path = PointsQrImage(c, writer, "J77", "5", "积分 #2");
    const std::string link = ReadFile(path);
    const std::string prefix = "http://pay.test/jf/points.php?rsg=";
    ASSERT_TRUE(link.starts_with(prefix));
    EXPECT_EQ(link.find('#'), std::string::npos);  // a remark cannot cut the link short
    EXPECT_EQ(LinkUnscramble(PercentDecode(link.substr(prefix.size())), DemoTables()), "s=C88S1024&t=5&b=J77&n=积分 #2");
    std::filesystem::remove(path);

    // Without a points page there is nothing to link to, and an empty path tells the caller that
    // no image was made.
    c.pointsPage.clear();
    EXPECT_EQ(PointsQrImage(c, writer, "J78", "5", ""), "");
}

// An empty path also reports a failed write. In "../../etc/x" every dot and slash becomes an
// underscore, so the six leading characters turn into six underscores and the result stays a plain
// file name behind the folder prefix.
TEST(InvoiceQrImage, ReportsAnUnwrittenBitmapAndNeverLeavesTheProgramFolder) {
    const LinkContext c = Context(1);
    RefusingWriter refusing;
    EXPECT_EQ(InvoiceQrImage(c, refusing, "W1", "1", "1"), "");
    TextWriter writer;
    const std::string path = InvoiceQrImage(c, writer, "../../etc/x", "1", "1");
    EXPECT_EQ(path, c.programFolder + "______etc_x.bmp");
    std::filesystem::remove(path);
}

// An empty id becomes "_", so the image file still gets a name in front of its extension.
TEST(SafeFileStem, KeepsOrdinaryIdsAndNeutralisesPaths) {
    EXPECT_EQ(SafeFileStem("W20261218093000b4f"), "W20261218093000b4f");
    EXPECT_EQ(SafeFileStem("a/b\\c"), "a_b_c");
    EXPECT_EQ(SafeFileStem(".."), "__");
    EXPECT_EQ(SafeFileStem(""), "_");
}
