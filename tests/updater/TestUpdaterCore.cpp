// The Upgrader's decisions and texts, without windows or network.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "updater/PackageInstaller.h"
#include "updater/SizeText.h"
#include "request/TextCodec.h"
#include "updater/UpgraderIni.h"
#include "updater/PackageSignature.h"
#include "updater/VersionRules.h"

using namespace tovan::updater;

// Checks the updater's functions against fixed inputs: size texts, version order, values read from
// server replies, the five-line ini, the install command, and the verdict on a signed package.
// Tables pair an input with its expected result, and one parameterised test runs over each table,
// so a new case is a new row. One version rule recurs throughout: text is compared byte by byte,
// so 1.2 counts as newer than 1.10 both when a download is decided and when the package is judged.
// The ini loading tests are the ones that use the disk, in temporary folders.
struct SizeCase {
    std::int64_t bytes;
    const char *text;
};

class SizeTextTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, WritesUnitWithTwoDecimals) { EXPECT_EQ(FormatSize(GetParam().bytes), GetParam().text); }

// Units change at powers of 1024, and plain bytes have no decimals. The unit is chosen before
// rounding: 1024 * 1024 - 1 bytes are still below a megabyte, and 1023.999 KB rounds to
// "1024.00KB". The LL suffix keeps the gigabyte products from overflowing int.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeTextTest,
                         testing::Values(SizeCase{0, "0B"}, SizeCase{1023, "1023B"}, SizeCase{1024, "1.00KB"},
                                         SizeCase{1536, "1.50KB"}, SizeCase{1024 * 1024 - 1, "1024.00KB"},
                                         SizeCase{1024 * 1024, "1.00MB"}, SizeCase{5 * 1024 * 1024 + 512 * 1024, "5.50MB"},
                                         SizeCase{1024LL * 1024 * 1024, "1.00GB"},
                                         SizeCase{3LL * 1024 * 1024 * 1024 + 256LL * 1024 * 1024, "3.25GB"}));

// Each side picks its own unit, so 1536 bytes of 2 MB read as 1.50KB/2.00MB and not in a common
// unit.
TEST(ProgressTextTest, ShowsReceivedOverExpected) {
    EXPECT_EQ(ProgressText(1536, 2 * 1024 * 1024), "正在更新程序(1.50KB/2.00MB)..");
    EXPECT_EQ(ProgressText(0, 1023), "正在更新程序(0B/1023B)..");
}

struct VersionCase {
    const char *latest;
    const char *installed;
    bool newer;
};

class VersionOrderTest : public testing::TestWithParam<VersionCase> {};

// The first differing byte decides, and numbers between dots are not read as numbers.
TEST_P(VersionOrderTest, ComparesByteByByte) {
    EXPECT_EQ(IsNewerVersion(GetParam().latest, GetParam().installed), GetParam().newer);
}

// In "1.2" against "1.10" the third byte settles it, as '2' is above '1'. In "1.0.0" against
// "1.00.27" the fourth does, as '.' is below '0'. When one text is the beginning of the other the
// longer is newer, so an empty version is older than any other. In the last row 0xE7 must count as
// 231, above '9'; as a signed char it would be negative and reverse the result.
INSTANTIATE_TEST_SUITE_P(Versions, VersionOrderTest,
                         testing::Values(VersionCase{"1.2", "1.10", true}, VersionCase{"1.10", "1.2", false},
                                         VersionCase{"1.10", "1.10", false}, VersionCase{"1.00.3", "1.00.27", true},
                                         VersionCase{"1.0.0", "1.00.27", false}, VersionCase{"", "1.0", false},
                                         VersionCase{"1.0", "", true}, VersionCase{"1.0.1", "1.0", true},
                                         // bytes above 0x7F order after ASCII (unsigned comparison)
                                         VersionCase{"1.\xE7\x89\x88", "1.9", true}));

struct ReplyCase {
    const char *reply;
    const char *version;
};

class LatestVersionTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(LatestVersionTest, TakesVersionOfJsonObjectsOnly) {
    EXPECT_EQ(LatestVersionFromReply(GetParam().reply), GetParam().version);
}

// A version may be a JSON string or a number. A missing or null version, an array, an HTML error
// page, an empty reply and a cut-off object all give the empty text, which the download decision
// then treats as no newer version.
INSTANTIATE_TEST_SUITE_P(Replies, LatestVersionTest,
                         testing::Values(ReplyCase{R"({"version":"2.0","sha256":"ab","size":3})", "2.0"},
                                         ReplyCase{R"({"version":2.5})", "2.5"}, ReplyCase{R"({"size":3})", ""},
                                         ReplyCase{R"({"version":null})", ""}, ReplyCase{R"(["2.0"])", ""},
                                         ReplyCase{"<html>502 Bad Gateway</html>", ""}, ReplyCase{"", ""},
                                         ReplyCase{R"({"version":"2.0")", ""}));

// The first line meets both conditions; each of the others breaks one: the same version, no
// address, and no version, as an unreadable reply would give.
TEST(StartDecisionTest, DownloadsOnlyANewerVersionWithAnAddress) {
    EXPECT_TRUE(ShouldDownload("1.2", "1.10", "http://h/p"));
    EXPECT_FALSE(ShouldDownload("1.2", "1.2", "http://h/p"));
    EXPECT_FALSE(ShouldDownload("1.2", "1.10", ""));
    EXPECT_FALSE(ShouldDownload("", "1.10", "http://h/p"));
}

// The version inside the reply is not compared here: an object with 0.1 passes. Being JSON is not
// enough either, since the bare number 1.02 passes while 1.01 is refused.
TEST(StartDecisionTest, SecondCheckPassesAnyJsonReplyButNotAFailedRequest) {
    EXPECT_TRUE(PassesSecondCheck(R"({"version":"0.1"})"));
    EXPECT_TRUE(PassesSecondCheck("1.02"));
    EXPECT_FALSE(PassesSecondCheck(kNotChecked));
    EXPECT_FALSE(PassesSecondCheck("1.01"));
    EXPECT_FALSE(PassesSecondCheck(""));
}

// The caller gets either a full digest in lower case or nothing. The fourth reply has the right
// length, 63 digits and a "g", so it is refused for the letter and not for the length.
TEST(ExpectedSha256Test, TakesSixtyFourHexDigitsLowerCased) {
    const std::string hex(64, 'A');
    EXPECT_EQ(ExpectedSha256FromReply(R"({"version":"2","sha256":")" + hex + "\"}"), std::string(64, 'a'));
    EXPECT_EQ(ExpectedSha256FromReply(R"({"version":"2"})"), "");
    EXPECT_EQ(ExpectedSha256FromReply(R"({"version":"2","sha256":"abc"})"), "");
    EXPECT_EQ(ExpectedSha256FromReply(R"({"sha256":")" + std::string(63, 'a') + "g\"}"), "");
    EXPECT_EQ(ExpectedSha256FromReply("not json"), "");
}

// The position of a line gives its meaning, and its value begins after the first equals sign, so
// the "?a=1" in the address survives. Carriage returns do not end up in the values.
TEST(UpgraderIniTest, ReadsFiveLinesByPositionWhateverTheirLabels) {
    const UpgraderIni ini = ParseUpgraderIni(
        "url=http://h/package.php?a=1\r\nexe=Tovan\r\nsave=update.tar.gz\r\nver=1.10\r\nxx=http://h/version.php\r\n");
    EXPECT_EQ(ini.downloadUrl, "http://h/package.php?a=1");
    EXPECT_EQ(ini.programToStart, "Tovan");
    EXPECT_EQ(ini.packageName, "update.tar.gz");
    EXPECT_EQ(ini.version, "1.10");
    EXPECT_EQ(ini.versionUrl, "http://h/version.php");
}

// A line without a label yields an empty value but still takes its place: "pkg" on line three
// remains the package name. The last line is read even without a line end.
TEST(UpgraderIniTest, ShortFileLeavesLaterValuesEmpty) {
    const UpgraderIni ini = ParseUpgraderIni("a=http://h/p\nno label here\nc=pkg");
    EXPECT_EQ(ini.downloadUrl, "http://h/p");
    EXPECT_EQ(ini.programToStart, "");
    EXPECT_EQ(ini.packageName, "pkg");
    EXPECT_EQ(ini.version, "");
    EXPECT_EQ(ini.versionUrl, "");
}

// The file is written in GBK under an upper-case name; the loader must find it regardless of case
// and return UTF-8.
TEST(UpgraderIniTest, LoadsGbkFileMatchedCaseInsensitively) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("UPGRADER.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(tovan::Utf8ToGbk("a=http://h/p\nb=云舟.sh\nc=包.tar.gz\nd=1.0\ne=http://h/v\n")));
    // Closing writes out the buffered bytes; the loader opens the file by itself and could
    // otherwise read it incomplete.
    file.close();
    const auto ini = LoadUpgraderIni(folder.path().toStdString());
    ASSERT_TRUE(ini.has_value());
    EXPECT_EQ(ini->programToStart, "云舟.sh");
    EXPECT_EQ(ini->packageName, "包.tar.gz");
    EXPECT_EQ(ini->versionUrl, "http://h/v");
}

// The label, the line ends and the other lines are kept. A fourth line without an equals sign is
// replaced as a whole and labelled Version. A file that is too short is filled with blank lines:
// "a=u" gets two of them, so the version still lands on line four. In "d=1=2" everything after the
// first equals sign goes, and parsing the result gives the new version back.
TEST(UpgraderIniTest, InstalledVersionReplacesLineFourOnly) {
    EXPECT_EQ(WithInstalledVersion("a=u\r\nb=p\r\nc=s\r\nver=1.10\r\ne=v\r\n", "2.0"), "a=u\r\nb=p\r\nc=s\r\nver=2.0\r\ne=v\r\n");
    EXPECT_EQ(WithInstalledVersion("a=u\nb=p\nc=s\nno label", "2.0"), "a=u\nb=p\nc=s\nVersion=2.0");
    EXPECT_EQ(WithInstalledVersion("a=u\n", "2.0"), "a=u\n\n\nVersion=2.0\n");
    EXPECT_EQ(ParseUpgraderIni(WithInstalledVersion("a=u\nb=p\nc=s\nd=1=2\ne=v\n", "1.00.28")).version, "1.00.28");
}

// A missing file is told apart from an empty one by returning no value, not an ini with empty
// fields.
TEST(UpgraderIniTest, MissingFileGivesNothing) {
    QTemporaryDir folder;
    EXPECT_FALSE(LoadUpgraderIni(folder.path().toStdString()).has_value());
}

// The script path is passed to the shell as an argument of its own, so the file needs no execute
// permission and the path no quoting.
TEST(InstallStepTest, RunsTheShellScriptAndRestartsWithOwnProcessId) {
    EXPECT_EQ(InstallScriptName(), "rar.sh");
    const ScriptCommand command = InstallScriptCommand("/opt/tovan/rar.sh");
    EXPECT_EQ(command.program, "/bin/sh");
    EXPECT_EQ(command.arguments, QStringList{"/opt/tovan/rar.sh"});
    EXPECT_EQ(RestartArgument(4242), "/w:4242");
}

struct TrustedCommentCase {
    const char *comment;
    const char *version;
};

class SignedVersionTest : public testing::TestWithParam<TrustedCommentCase> {};

TEST_P(SignedVersionTest, TakesTheFirstWordAfterVersionColon) {
    EXPECT_EQ(SignedVersion(GetParam().comment), GetParam().version);
}

// The word ends at a space or a tab. The prefix must open the comment and be in lower case, so
// "Version:" and a "version:" further on both give an empty version.
INSTANTIATE_TEST_SUITE_P(Comments, SignedVersionTest,
                         testing::Values(TrustedCommentCase{"version:1.00.28", "1.00.28"},
                                         TrustedCommentCase{"version:1.00.28 built 2026-12-18", "1.00.28"},
                                         TrustedCommentCase{"version:2.0\tnightly", "2.0"},
                                         TrustedCommentCase{"version:", ""},
                                         TrustedCommentCase{"Version:2.0", ""},
                                         TrustedCommentCase{"timestamp:1766000000 version:2.0", ""},
                                         TrustedCommentCase{"", ""}));

// The bare key and the two-line file must give the same key and key id. Cutting or adding four
// characters leaves well-formed Base64 that is three bytes shorter or longer, so it is the length
// that must refuse it.
TEST(PublicKeyTest, ReadsMinisignsKeyTextOrItsPubFile) {
    const std::string key = "RWREJHnvVX1/PRwJ1k26fvZaPpxrcvRKw3W+KscQIL7JjupDu31UmPFp";
    const auto alone = ParsePublicKey(key);
    ASSERT_TRUE(alone.has_value());
    const auto file = ParsePublicKey("untrusted comment: minisign public key 3D7F7D55EF792444\n" + key + "\n");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(alone->key, file->key);
    EXPECT_EQ(alone->keyId, file->keyId);
    EXPECT_FALSE(ParsePublicKey("").has_value());
    EXPECT_FALSE(ParsePublicKey(key.substr(0, key.size() - 4)).has_value());
    EXPECT_FALSE(ParsePublicKey(key + "AAAA").has_value());
    // A signature line is not a key: another algorithm tag and length.
    EXPECT_FALSE(ParsePublicKey("RUREJHnvVX1/PY49fAckrvR26iOZMVSXwshsHV12kVfipgFLaC929uTPFQMvtVoZShEZ7OFgmXMZkIozmMGuDlIntu/Yh6xg9ws=")
                     .has_value());
}

struct VerdictCase {
    SignatureCheck check;
    const char *comment;
    const char *announced;
    const char *installed;
    PackageVerdict verdict;
};

class PackageVerdictTest : public testing::TestWithParam<VerdictCase> {};

// The version in the signed comment has to match the announced one, so a valid signature on
// another release is not enough.
TEST_P(PackageVerdictTest, NeedsTheAnnouncedVersionNewerThanTheInstalledOne) {
    const VerdictCase &c = GetParam();
    EXPECT_EQ(JudgeSignedPackage({c.check, c.comment}, c.announced, c.installed), c.verdict);
}

// Each refused row breaks one condition only: a different key, a signed 1.3 where 1.2 was
// announced, and a version no newer than the installed one. The second row shows that matching
// versions do not make up for a signature that fails.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, PackageVerdictTest,
    testing::Values(VerdictCase{SignatureCheck::Valid, "version:1.2", "1.2", "1.10", PackageVerdict::Accepted},
                    VerdictCase{SignatureCheck::OtherKey, "version:1.2", "1.2", "1.10", PackageVerdict::BadSignature},
                    VerdictCase{SignatureCheck::Valid, "version:1.3", "1.2", "1.10", PackageVerdict::VersionDiffers},
                    VerdictCase{SignatureCheck::Valid, "version:1.10", "1.10", "1.10", PackageVerdict::NotNewer},
                    // byte-wise, as the start compares: 1.10 is older than 1.2
                    VerdictCase{SignatureCheck::Valid, "version:1.10", "1.10", "1.2", PackageVerdict::NotNewer}));
