/*
 * Runs the settings code on real files in a temporary program folder. Most tests write small files
 * through the fixture, load them with load() and compare the AppSettings fields; the saving tests
 * go the other way, then check the bytes on disk and load them back. The expectations fix which
 * line of a file holds which value, what replaces a bad or missing one, and which marker files
 * override it. Tests of setup.ini write InfoLog.ini too, because without it LoadSettings stops
 * before reaching setup.ini.
 */
#include "session/AppSettings.h"
#include "session/LocalFiles.h"
#include "tests/session/ProgramFolderFixture.h"
#include "platform/SecretStore.h"
#include "request/exchange/HttpSettings.h"
#include "tests/support/TestCertificates.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tovan;

namespace {

QString Q(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// Keeps the return value beside the settings, because a load that returns false may still have
// filled some of the fields.
struct Loaded {
    AppSettings settings;
    bool result = false;
};

// The two hosts must be set before LoadSettings, which builds default addresses from them. One
// ends in a slash and the other doesn't, so the address tests also show that exactly one slash
// joins host and path.
Loaded load(const ProgramFolderFixture &fixture) {
    Loaded loaded;
    loaded.settings.Deploy.service.membercardHost = "http://cards.example";
    loaded.settings.Deploy.service.invoiceHost = "http://invoices.example/";
    loaded.result = LoadSettings(loaded.settings, fixture.Folder());
    return loaded;
}

}  // namespace

TEST(LocalFiles, EveryLineEndEndsALine) {
    // "\r\n" counts as one line end. Taken as two, it would put an empty entry between "a" and
    // "b".
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    // The empty line in the middle is kept, since files such as setup.ini are read by line
    // position, while the line end after "b" opens no further line.
    EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitLines(""), QStringList());
}

TEST(LocalFiles, LabelledLineValueIsEverythingAfterTheFirstEquals) {
    EXPECT_EQ(LineValue("a=b=c"), "b=c");
    // A line with no equals sign is a value as a whole, unlike "label=", whose value is empty.
    EXPECT_EQ(LineValue("plain"), "plain");
    EXPECT_EQ(LineValue("label="), "");
}

TEST(ProgramFolder, FileNamesMatchWithoutRegardToCase) {
    ProgramFolderFixture fixture;
    fixture.Write("tksj.kvx", "5\r\n");
    EXPECT_TRUE(fixture.Folder().Has("TKSJ.KVX"));
    // The path carries the name as it is on disk, not as it was asked for, so it also opens on a
    // file system that tells case apart.
    EXPECT_EQ(fixture.Folder().FilePath("TKSJ.KVX"), fixture.FilePath("tksj.kvx"));
    EXPECT_FALSE(fixture.Folder().Has("other.kvx"));
}

TEST(LoadSettings, MissingInfoLogReadsOnlyTheEarlyFiles) {
    ProgramFolderFixture fixture;
    fixture.Write("shop.kvx", Q("一店\r\n二店\r\n"));
    fixture.Write("setup.ini", Q("站点信息=前台\r\n"));
    fixture.Write("TKSJ.KVX", "8\r\n");
    // With no InfoLog.ini the load returns false after shop.kvx. Station and the refund window
    // keep their defaults, so the 8 in TKSJ.KVX is not taken.
    const Loaded loaded = load(fixture);
    EXPECT_FALSE(loaded.result);
    EXPECT_EQ(loaded.settings.RechargeStores, (QStringList{Q("一店"), Q("二店")}));
    EXPECT_EQ(loaded.settings.Station, "");
    EXPECT_EQ(loaded.settings.RefundWindowHours, 1);
}

TEST(LoadSettings, EmptyInfoLogIsAnErrorButTheRestIsRead) {
    ProgramFolderFixture fixture;
    // An empty InfoLog.ini differs from a missing one: the result is still false and the addresses
    // stay empty, even the card address that has a default host, but reading goes on to setup.ini.
    fixture.Write("InfoLog.ini", "");
    fixture.Write("setup.ini", Q("站点信息=前台\r\n"));
    const Loaded loaded = load(fixture);
    EXPECT_FALSE(loaded.result);
    EXPECT_EQ(loaded.settings.ServiceBase, "");
    EXPECT_EQ(loaded.settings.VipCardBase, "");
    EXPECT_EQ(loaded.settings.Station, Q("前台"));
}

TEST(LoadSettings, InfoLogAddressesAndDefaults) {
    ProgramFolderFixture fixture;
    fixture.Write("InfoLog.ini", "a=http://h/Zfmod/\nb=\n");
    Loaded loaded = load(fixture);
    EXPECT_TRUE(loaded.result);
    EXPECT_EQ(loaded.settings.ServiceBase, "http://h/Zfmod/");
    EXPECT_EQ(loaded.settings.AlipayBase, "http://h/AliPay/");
    EXPECT_EQ(loaded.settings.VipCardBase, "http://cards.example/wxvipcard/");
    EXPECT_EQ(loaded.settings.InvoicePage, "http://invoices.example/invoice/fp/gotoFP.php");

    // A present but empty line 3 is an empty address, not the default; line 2 replaces the derived base.
    fixture.Write("InfoLog.ini", "a=http://h/zfmod/\rb=http://ali/\rc=\rd=http://inv/p.php\r");
    loaded = load(fixture);
    EXPECT_EQ(loaded.settings.AlipayBase, "http://ali/");
    EXPECT_EQ(loaded.settings.VipCardBase, "");
    EXPECT_EQ(loaded.settings.InvoicePage, "http://inv/p.php");
}

struct PresetCase {
    const char *file;
    QStringList presets;
};

class RechargePresets : public testing::TestWithParam<PresetCase> {};

TEST_P(RechargePresets, AreCutAtCommas) {
    ProgramFolderFixture fixture;
    // No InfoLog.ini is written, so load() returns false here. The presets are still filled
    // because CZJE.kvx is among the files read before that point.
    fixture.Write("CZJE.kvx", QString::fromUtf8(GetParam().file));
    EXPECT_EQ(load(fixture).settings.RechargePresets, GetParam().presets);
}

// An empty entry between two commas keeps its place, so "10,20,,50" gives four presets, but a
// comma at the end adds none. Eight entries are cut to the first six, and a line with no value
// gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Table, RechargePresets,
    testing::Values(PresetCase{"je=10,20,,50\r\n", {"10", "20", "", "50"}},
                    PresetCase{"je=1,2,3,4,5,6,7,8", {"1", "2", "3", "4", "5", "6"}},
                    PresetCase{"je=100,", {"100"}}, PresetCase{"je=\r\n", {}}, PresetCase{"", {}}));

struct HoursCase {
    const char *file;   // nullptr: no TKSJ.KVX
    bool tongwan;
    int hours;
};

class RefundWindow : public testing::TestWithParam<HoursCase> {};

TEST_P(RefundWindow, HoursStayWithinOneToTwentyFour) {
    ProgramFolderFixture fixture;
    fixture.WriteInfoLog();
    if (GetParam().file)
        fixture.Write("tksj.kvx", QString::fromUtf8(GetParam().file));
    if (GetParam().tongwan)
        fixture.Write("M.kvx", "");
    AppSettings settings;
    // The edition is chosen before loading, as the refund window can depend on it: the table's
    // last row has M.kvx, and its 12 hours are not used.
    settings.Edition = ChooseEdition(fixture.Folder());
    LoadSettings(settings, fixture.Folder());
    EXPECT_EQ(settings.RefundWindowHours, GetParam().hours);
}

// A value out of range becomes 1 and is not moved to the nearest bound: 25 gives 1, not 24. Text
// and a missing file give 1 as well. The upper bound itself is allowed, and the last line needs no
// line end.
INSTANTIATE_TEST_SUITE_P(Table, RefundWindow,
                         testing::Values(HoursCase{"25\r\n", false, 1}, HoursCase{"0\r\n", false, 1},
                                         HoursCase{"24\r\n", false, 24}, HoursCase{"6", false, 6},
                                         HoursCase{"six", false, 1}, HoursCase{nullptr, false, 1},
                                         HoursCase{"12\r\n", true, 1}));

struct LimitsCase {
    const char *file;
    int max;
    int min;
};

class RelatedNumberLimits : public testing::TestWithParam<LimitsCase> {};

TEST_P(RelatedNumberLimits, FallBackToFourteen) {
    ProgramFolderFixture fixture;
    fixture.Write("fpnew.kvx", QString::fromUtf8(GetParam().file));
    const AppSettings settings = load(fixture).settings;
    EXPECT_EQ(settings.RelatedNoMax, GetParam().max);
    EXPECT_EQ(settings.RelatedNoMin, GetParam().min);
}

INSTANTIATE_TEST_SUITE_P(Table, RelatedNumberLimits,
                         testing::Values(LimitsCase{"\r\n8\r\n", 14, 0}, LimitsCase{"20\r\n8\r\n", 20, 8},
                                         LimitsCase{"20\r\n", 20, 14}, LimitsCase{"20\r\nx\r\n", 20, 14},
                                         LimitsCase{"", 14, 0}));

TEST(LoadSettings, NoFpnewFileKeepsZeroLimits) {
    // A missing fpnew.kvx is not the same as an empty one, which gives 14 and 0 in the table
    // above.
    ProgramFolderFixture fixture;
    const AppSettings settings = load(fixture).settings;
    EXPECT_EQ(settings.RelatedNoMax, 0);
    EXPECT_EQ(settings.RelatedNoMin, 0);
}

struct TipCase {
    const char *line;
    const char *tip;
};

class InvoiceTip : public testing::TestWithParam<TipCase> {};

TEST_P(InvoiceTip, EndsWithOneLineBreakMark) {
    ProgramFolderFixture fixture;
    fixture.WriteInfoLog();
    fixture.Write("setup.ini", Q("a=\r\nb=1\r\nc=0\r\nd=\r\ne=0\r\nf=0\r\ng=2\r\nh=0\r\ni=0\r\n") +
                                   QString::fromUtf8(GetParam().line) + "\r\n");
    EXPECT_EQ(load(fixture).settings.InvoiceTip, QString::fromUtf8(GetParam().tip));
}

// "^^" turns into "##" before the end is checked, so "a^^" becomes "a##" and gets no second mark.
// Text that doesn't end in the mark has one added, and an empty tip stays empty.
INSTANTIATE_TEST_SUITE_P(Table, InvoiceTip,
                         testing::Values(TipCase{"提示=谢谢^^光临", "谢谢##光临##"}, TipCase{"提示=谢谢##", "谢谢##"},
                                         TipCase{"提示=", ""}, TipCase{"提示=a^^", "a##"}));

TEST(LoadSettings, SetupValuesWithWholeNumberChecksAndMarkerFiles) {
    ProgramFolderFixture fixture;
    fixture.WriteInfoLog();
    fixture.Write("setup.ini", Q("站点信息=前台A\r\n显示模式=2\r\n打印格式=0\r\n打印机名称=Kitchen\r\n交班模式=1\r\n"
                                 "退款打单数量=2\r\n支付成功弹框时间=abc\r\n发票二维码的方式=x\r\n发票二维码有效期=7\r\n"));
    Loaded loaded = load(fixture);
    EXPECT_EQ(loaded.settings.Station, Q("前台A"));
    EXPECT_EQ(loaded.settings.DisplayMode, "2");
    EXPECT_EQ(loaded.settings.PrinterName, "Kitchen");
    EXPECT_EQ(loaded.settings.ShiftMode, "1");
    EXPECT_EQ(loaded.settings.RefundCopies, "2");
    EXPECT_EQ(loaded.settings.SuccessPopupSeconds, "2");
    EXPECT_EQ(loaded.settings.InvoiceQrMode, "0");
    EXPECT_EQ(loaded.settings.InvoiceQrDays, "7");
    EXPECT_EQ(loaded.settings.ShowInvoiceRemark, "0");   // lines 11-14 missing keep defaults

    fixture.Write("PRINTNAME.kvx", Q("前台打印机\r\n"));
    fixture.Write("print58.KVX", "");
    loaded = load(fixture);
    EXPECT_EQ(loaded.settings.PrinterName, Q("前台打印机"));
    EXPECT_EQ(loaded.settings.PrintFormat, "1");
}

TEST(LoadSettings, SmallFiles) {
    ProgramFolderFixture fixture;
    fixture.WriteInfoLog();
    fixture.Write("JF.kvx", "http://points/page.php?a=1\r\n");
    fixture.Write("reason.kvx", Q("顾客退货\n重复支付\n"));
    fixture.Write("left.kvx", "x\r\n");
    Loaded loaded = load(fixture);
    EXPECT_EQ(loaded.settings.PointsPage, "http://points/page.php?a=1");
    EXPECT_EQ(loaded.settings.RefundReasons, (QStringList{Q("顾客退货"), Q("重复支付")}));
    // "x" is no number and gives 0, while the negative offset written next is accepted.
    EXPECT_EQ(loaded.settings.SlipLeftOffset, 0);
    fixture.Write("left.kvx", "-12\r\n");
    EXPECT_EQ(load(fixture).settings.SlipLeftOffset, -12);
}

struct EditionCase {
    bool v;
    bool m;
    int edition;
    const char *version;
};

class Editions : public testing::TestWithParam<EditionCase> {};

TEST_P(Editions, AreChosenFromMarkerFiles) {
    ProgramFolderFixture fixture;
    if (GetParam().v)
        fixture.Write("v.kvx", "");
    if (GetParam().m)
        fixture.Write("M.KVX", "");
    const EditionInfo edition = ChooseEdition(fixture.Folder());
    EXPECT_EQ(edition.Edition, GetParam().edition);
    EXPECT_EQ(edition.EditionVersion, GetParam().version);
}

// v.kvx wins when both markers are present. The markers are empty files, so only their presence
// counts.
INSTANTIATE_TEST_SUITE_P(Table, Editions,
                         testing::Values(EditionCase{true, true, 35, "4.00.48"}, EditionCase{false, true, 49, "1.00.38"},
                                         EditionCase{false, false, 56, "1.00.27"},
                                         EditionCase{true, false, 35, "4.00.48"}));

TEST(SaveSettings, WritesGbkSetupThatLoadsBack) {
    ProgramFolderFixture fixture;
    fixture.WriteInfoLog();
    // Left in place, the two printer files would override the newly saved printer values on the
    // next load, so saving removes them. TKMM.KVX goes because the refund password below is empty.
    fixture.Write("PRINTNAME.kvx", "Old\r\n");
    fixture.Write("PRINT58.kvx", "");
    fixture.Write("TKMM.KVX", "old\r\n");

    SettingsPageValues values;
    values.Station = Q("二号台");
    // Indexes count from zero, but display modes are stored from one: index 1 is saved as "2". The
    // print format, shift mode and remark indexes are stored unchanged, so 1 stays "1".
    values.DisplayModeIndex = 1;
    values.PrintFormatIndex = 1;
    values.PrinterName = Q("厨房打印机");
    values.ShiftModeIndex = 1;
    // Neither "two" here nor "3.5" below is a whole number, so both are saved as "0".
    values.RefundCopies = "two";
    values.SuccessPopupSeconds = "5";
    values.InvoiceQrMode = "3";
    values.InvoiceQrDays = "3.5";
    values.InvoiceTip = Q("谢谢^^再见");
    values.ShowInvoiceRemarkIndex = 1;
    values.DefaultInvoiceRemark = Q("备注");
    values.PartnerStoreNo = "S-9";
    values.InvoicePassword = "kp123";
    values.RefundPassword = "";
    AppSettings saved;
    // Besides writing the files, this fills saved with the corrected values, so the running
    // program needs no reload.
    SaveSettings(saved, fixture.Folder(), values);

    EXPECT_FALSE(fixture.Exists("PRINTNAME.kvx"));
    EXPECT_FALSE(fixture.Exists("PRINT58.kvx"));
    EXPECT_FALSE(fixture.Exists("TKMM.KVX"));
    EXPECT_EQ(saved.InvoiceQrDays, "0");
    EXPECT_EQ(saved.InvoicePassword, "kp123");

    const QByteArray bytes = fixture.Bytes("setup.ini");
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromStdString(Utf8ToGbk("站点信息=二号台\r\n显示模式=2\r\n"))));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Loading goes by line position, so all 14 lines are written, even for empty values.
    EXPECT_EQ(bytes.count("\r\n"), 14);
    EXPECT_FALSE(bytes.contains("kp123"));   // the invoicing password is stored protected

    const AppSettings loaded = load(fixture).settings;
    EXPECT_EQ(loaded.Station, Q("二号台"));
    EXPECT_EQ(loaded.DisplayMode, "2");
    EXPECT_EQ(loaded.PrintFormat, "1");
    EXPECT_EQ(loaded.PrinterName, Q("厨房打印机"));
    EXPECT_EQ(loaded.ShiftMode, "1");
    EXPECT_EQ(loaded.RefundCopies, "0");
    EXPECT_EQ(loaded.SuccessPopupSeconds, "5");
    EXPECT_EQ(loaded.InvoiceQrMode, "3");
    EXPECT_EQ(loaded.InvoiceQrDays, "0");
    // The mark at the end was never typed: the "^^" between the words became "##", and another was
    // added at the end.
    EXPECT_EQ(loaded.InvoiceTip, Q("谢谢##再见##"));
    EXPECT_EQ(loaded.ShowInvoiceRemark, "1");
    EXPECT_EQ(loaded.DefaultInvoiceRemark, Q("备注"));
    EXPECT_EQ(loaded.PartnerStoreNo, "S-9");
    EXPECT_EQ(loaded.InvoicePassword, "kp123");
}

TEST(SaveSettings, RefundPasswordIsWrittenProtected) {
    ProgramFolderFixture fixture;
    SettingsPageValues values;
    values.RefundPassword = "tk-2026";
    AppSettings saved;
    SaveSettings(saved, fixture.Folder(), values);
    ASSERT_TRUE(fixture.Exists("TKMM.KVX"));
    EXPECT_FALSE(fixture.Bytes("TKMM.KVX").contains("tk-2026"));
    // The file doesn't contain the password as typed, so RefundPassword has to undo the protection
    // to return it.
    EXPECT_EQ(RefundPassword(fixture.Folder()), QString("tk-2026"));
}

TEST(LoadSettings, AnInvoicingPasswordWrittenInClearIsStoredProtected) {
    ProgramFolderFixture fixture;
    fixture.WriteInfoLog();
    fixture.Write("setup.ini", Q("站点信息=前台\r\n显示模式=1\r\n打印格式=0\r\n打印机名称=\r\n交班模式=0\r\n"
                                 "退款打单数量=1\r\n支付成功弹框时间=2\r\n发票二维码的方式=2\r\n发票二维码有效期=0\r\n"
                                 "发票温馨提示=\r\n是否显示发票备注框=0\r\n默认发票备注=\r\n云舟门店编号=\r\n开票**=kp2026\r\n"));
    EXPECT_EQ(load(fixture).settings.InvoicePassword, "kp2026");
    const QByteArray bytes = fixture.Bytes("setup.ini");
    EXPECT_FALSE(bytes.contains("kp2026"));
    EXPECT_EQ(bytes.count("\r\n"), 14);
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromStdString(Utf8ToGbk("站点信息=前台\r\n"))));
    // Now the value comes from the protected form and must be the same as before.
    EXPECT_EQ(load(fixture).settings.InvoicePassword, "kp2026");
    EXPECT_EQ(load(fixture).settings.InvoiceQrMode, "2");
}

TEST(SaveSettings, LineBreaksInAValueCannotShiftTheLines) {
    ProgramFolderFixture fixture;
    fixture.WriteInfoLog();
    SettingsPageValues values;
    values.Station = "front\r\ndesk";
    values.SuccessPopupSeconds = "4";
    AppSettings saved;
    SaveSettings(saved, fixture.Folder(), values);
    const AppSettings loaded = load(fixture).settings;
    EXPECT_EQ(loaded.Station, "front desk");
    EXPECT_EQ(loaded.SuccessPopupSeconds, "4");
}

TEST(RefundPassword, LegacyPlainFileIsTakenAsItStands) {
    ProgramFolderFixture fixture;
    // No file gives nullopt, which callers can tell apart from a password that is empty.
    EXPECT_EQ(RefundPassword(fixture.Folder()), std::nullopt);
    fixture.Write("tkmm.kvx", "8888\r\n");
    EXPECT_EQ(RefundPassword(fixture.Folder()), QString("8888"));
}

// deploy.ini's [service] ca_file names the extra CA beside the system store, relative to the
// program folder and matched without regard to case; one that can't be used stops the start.
TEST(LoadDeployment, SetsTheExtraCaFromTheProgramFolder) {
    ProgramFolderFixture fixture;
    QFile demo(QStringLiteral(TOVAN_SOURCE_DIR "/demo/deploy.ini"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QByteArray settings = demo.readAll();
    // Each call starts again from the unchanged demo text and puts the given line right under the
    // [service] header, so nothing from an earlier call remains in the file.
    const auto writeDeploy = [&](const QByteArray &caLine) {
        QByteArray text = settings;
        text.replace("[service]\n", "[service]\n" + caLine + "\n");
        QFile file(fixture.FilePath(QStringLiteral("deploy.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    tovan::test_support::TestCertificates certificates(fixture.Path().toStdString());
    // The file on disk gets capitals that the ca_file line lacks. The settings then keep the name
    // as configured, while ExtraCaFile() gives the full path with the name as on disk.
    ASSERT_TRUE(QFile::rename(QString::fromStdString(certificates.CaPath()), fixture.FilePath(QStringLiteral("Service-CA.pem"))));

    AppSettings loaded;
    writeDeploy("ca_file=service-ca.pem");
    EXPECT_FALSE(LoadDeployment(loaded, fixture.Folder()).has_value());
    EXPECT_EQ(loaded.Deploy.service.caFile, "service-ca.pem");
    EXPECT_EQ(ExtraCaFile(), fixture.FilePath(QStringLiteral("Service-CA.pem")));

    writeDeploy("ca_file=missing.pem");
    // The problem text has to name both the key and the file, so that whoever set up the program
    // can find the wrong line.
    const auto problem = LoadDeployment(loaded, fixture.Folder());
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains(QStringLiteral("ca_file"))) << problem->toStdString();
    EXPECT_TRUE(problem->contains(QStringLiteral("missing.pem"))) << problem->toStdString();

    // The extra CA is held outside the settings object and outlasts a load. Loading without a
    // ca_file line must therefore clear it, or the certificate set by the first load would stay in
    // use.
    writeDeploy("");
    EXPECT_FALSE(LoadDeployment(loaded, fixture.Folder()).has_value());
    EXPECT_EQ(ExtraCaFile(), QString());
}
