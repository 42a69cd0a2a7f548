// The main window's decisions without widgets: the background request kinds, progress displays,
// switches, the page setups of the session and the keypad's decimal point.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cashier/BackgroundRequest.h"
#include "cashier/CashierPageSetup.h"
#include "cashier/Keypad.h"
#include "cashier/MainProgress.h"
#include "cashier/MainSwitches.h"

using namespace tovan;

namespace {

// Item i carries its index in each field: i = 2 gives 券2, CP2, 商品2 and the price 2. The price is a
// bare JSON number, so the coupon tests also cover turning a number into text.
QString couponsJson(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral(R"({"couponname":"券%1","goods_id":"CP%1","goods_name":"商品%1","goods_price":%1})")
                     .arg(i);
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Counts from 1, unlike couponsJson, so the id of the last item equals `count`; the ids are JSON
// strings.
QString invoiceTypesJson(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) items << QStringLiteral(R"({"fpname":"发票%1","id":"%1"})").arg(i + 1);
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Message 1582's kinds: each sends its method on its base and belongs to its page; a kind the
// table does not hold builds nothing, never another kind's request.
TEST(BackgroundKinds, EachKindSendsItsMethodAndAnUnknownKindNothing) {
    BackgroundRequestContext context;
    context.signing.requestKey = "H0iCpwvkNgk4m5bB";
    context.signing.tokenKey = "5c-ID$X93ve-6Y*";
    context.serviceBase = "http://service/Zfmod/";
    context.alipayBase = "http://alipay/";
    const struct {
        int kind;
        const char *address;
        const char *page;
        bool list;
    } rows[] = {
        {kWeChatList, "http://service/Zfmod/zfmod/zfmodbill.php?", "pl5", true},
        {kOtherList, "http://service/Zfmod/zfmod/fkfsbill.php?", "pl5", true},
        {kAlipayList, "http://alipay/f2fpay/alipaybill.php?", "pl5", true},
        {kWeChatStatistics, "http://service/Zfmod/zfmod/zfmodbill.php?", "pl5", false},
        {kOtherStatistics, "http://service/Zfmod/zfmod/fkfsbill.php?", "pl5", false},
        {kAlipayStatistics, "http://alipay/f2fpay/alipaybill.php?", "pl5", false},
        {kSynchronisation, "http://service/Zfmod/zfmod/wxgetpaybill.php?", "pl5", false},
        {kHandoverFigures, "http://service/Zfmod/zfmod/payjbnew.php?", "pl5", false},
        {kInvoiceList, "http://service/Zfmod/zfmod/fkfsbill.php?", "Pan_FP", true},
        {kInvoiceSearch, "http://service/Zfmod/zfmod/fkfsbill.php?", "Pan_FP", false},
    };
    for (const auto &r : rows) {
        BackgroundParams params;
        params.kind = r.kind;
        const auto request = BuildBackgroundRequest(params, context);
        ASSERT_TRUE(request) << r.kind;
        EXPECT_TRUE(request->url.startsWith(QString::fromLatin1(r.address))) << request->url.toStdString();
        const BackgroundKindRow *row = FindBackgroundKind(r.kind);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->page, r.page);
        EXPECT_EQ(row->list, r.list) << r.kind;
    }
    for (const int unknown : {8, 9, 12, -1, 1000}) {
        BackgroundParams params;
        params.kind = unknown;
        EXPECT_FALSE(BuildBackgroundRequest(params, context)) << unknown;
        EXPECT_EQ(FindBackgroundKind(unknown), nullptr) << unknown;
    }
}

}  // namespace

// The number shown is the tick count from 0, and the dots are that number modulo 6 plus one: 5
// shows six dots, 6 is back to one and 7 has two.
TEST(RequestProgress, CountsDotsAndRestartsOnMultiplesOfSix) {
    RequestProgress progress;
    progress.Start();
    const QStringList expected{"正在请求数据.0",      "正在请求数据..1",     "正在请求数据...2",
                               "正在请求数据....3",   "正在请求数据.....4",  "正在请求数据......5",
                               "正在请求数据.6",      "正在请求数据..7"};
    for (const QString &text : expected) {
        const ProgressTick tick = progress.Tick();
        EXPECT_FALSE(tick.timedOut);
        EXPECT_EQ(tick.text, text);
    }
}

// With a timeout of 60 the ticks numbered 0 to 60 pass, which makes 61 calls, and call 62 gives
// up. That is why the loop runs up to and including `timeout` and the message says `timeout` + 2.
TEST(RequestProgress, GivesUpOnTheTickAfterItsTimeout) {
    for (int timeout : {120, 60}) {
        RequestProgress progress;
        progress.SetTimeout(timeout);
        progress.Start();
        for (int tick = 0; tick <= timeout; ++tick) ASSERT_FALSE(progress.Tick().timedOut) << tick;
        EXPECT_TRUE(progress.Tick().timedOut) << "tick " << timeout + 2;
        EXPECT_FALSE(progress.Running());
        // A timeout set for one request does not outlive it; the value that differs from the
        // default is the one that proves the reset.
        EXPECT_EQ(progress.Timeout(), kDefaultRequestTimeout);
    }
}

// Four ticks make one displayed second. The dots grow by two per tick and start over on the fifth,
// the same tick on which the seconds go from 1 to 2.
TEST(PaymentProgress, DotsPerQuarterAndSecondsOnEveryFourthTick) {
    PaymentProgress progress;
    progress.Start(QStringLiteral("正在请求付款"));
    const QStringList dots{"..", "....", "......", "........", ".."};
    const int seconds[] = {1, 1, 1, 1, 2};
    for (int i = 0; i < dots.size(); ++i) {
        const ProgressTick tick = progress.Tick();
        EXPECT_EQ(tick.text, QStringLiteral("正在请求付款") + dots[i]);
        EXPECT_EQ(progress.Seconds(), seconds[i]);
    }
}

// Call 121 still passes and shows (121 - 1) / 4 + 1 = 31 seconds. Call 122 times out and also
// clears the seconds, the ticks and the running state, so nothing is left over for the next
// payment.
TEST(PaymentProgress, TimesOutOnTheHundredAndTwentySecondTick) {
    PaymentProgress progress;
    progress.Start(QStringLiteral("正在请求付款"));
    for (int tick = 1; tick <= 121; ++tick) ASSERT_FALSE(progress.Tick().timedOut) << tick;
    EXPECT_EQ(progress.Seconds(), 31);
    EXPECT_TRUE(progress.Tick().timedOut);
    EXPECT_EQ(progress.Seconds(), 0);
    EXPECT_EQ(progress.Ticks(), 0);
    EXPECT_FALSE(progress.Running());
}

// `types` is the number of entries in the list, with -1 for no list text at all and 0 for the
// empty list "[]"; the other members are the expected result.
struct InvoiceCase {
    int types;
    bool visible;
    int height;
    bool atTop;
};
class InvoiceTypes : public testing::TestWithParam<InvoiceCase> {};
TEST_P(InvoiceTypes, GroupGrowsPerType) {
    const InvoiceCase c = GetParam();
    const InvoiceTypeGroup group = DecideInvoiceTypes(c.types < 0 ? QString() : invoiceTypesJson(c.types));
    EXPECT_EQ(group.visible, c.visible);
    EXPECT_EQ(group.names.size(), std::max(c.types, 0));
    EXPECT_EQ(group.height, c.height);
    EXPECT_EQ(group.atTop, c.atTop);
    // The first type is preselected, and -1 means that there is nothing to select.
    EXPECT_EQ(group.selected, c.types > 0 ? 0 : -1);
    if (c.types > 0) {
        EXPECT_EQ(group.names.front(), QStringLiteral("发票1"));
        EXPECT_EQ(group.ids.back(), QString::number(c.types));
    }
}
// Up to twelve types take 35 pixels each plus 10: two give 80 and twelve give 430. With thirteen
// the rows shrink to 25 pixels, 10 + 13 * 25 = 335, and the group moves to the top.
INSTANTIATE_TEST_SUITE_P(Counts, InvoiceTypes,
                         testing::Values(InvoiceCase{-1, false, 10, false}, InvoiceCase{0, false, 10, false},
                                         InvoiceCase{2, true, 80, false}, InvoiceCase{12, true, 430, false},
                                         InvoiceCase{13, true, 335, true}));

// Broken JSON is treated differently from a missing or empty list: the group stays visible
// although it has no entries, so code using it must not take a visible group as proof of a
// selected type.
TEST(InvoiceTypes, UnreadableListShowsAnEmptyGroup) {
    const InvoiceTypeGroup group = DecideInvoiceTypes(QStringLiteral("[{\"fpname\": broken"));
    EXPECT_TRUE(group.visible);
    EXPECT_TRUE(group.names.isEmpty());
    EXPECT_EQ(group.selected, -1);
}

// `coupons` is how many the list holds, `shown` how many remain after the limit of ten, and
// `width` the window width that results.
struct CouponCase {
    int coupons;
    int shown;
    int width;
};
class Coupons : public testing::TestWithParam<CouponCase> {};
TEST_P(Coupons, AtMostTenAndTheWindowFollows) {
    const CouponCase c = GetParam();
    const CouponGroup group = DecideCoupons(c.coupons == 0 ? QString() : couponsJson(c.coupons));
    // An ASSERT rather than an EXPECT, because the loop below indexes up to `shown` and would read
    // past the end of a shorter list.
    ASSERT_EQ(static_cast<int>(group.coupons.size()), c.shown);
    EXPECT_EQ(group.visible, c.shown > 0);
    for (int i = 0; i < c.shown; ++i) {
        // Coupons sit in rows of 60 pixels below a head of 40, and the group ends 10 pixels after
        // the last row; three coupons give a height of 40 + 180 + 10 = 230.
        EXPECT_EQ(group.coupons[static_cast<size_t>(i)].top, 40 + 60 * i);
        EXPECT_EQ(group.coupons[static_cast<size_t>(i)].couponname, QStringLiteral("券%1").arg(i));
        EXPECT_EQ(group.coupons[static_cast<size_t>(i)].goods_price, QString::number(i));
    }
    if (c.shown > 0) {
        EXPECT_EQ(group.height, 40 + 60 * c.shown + 10);
    }
    EXPECT_EQ(WindowWidthForCoupons(group, 870, 220), c.width);
}
// With the group's left edge at 870 and its width at 220, a visible group gives 870 + 220 + 10 =
// 1100. Without coupons the window keeps half the group's width plus 50, which is 1030.
INSTANTIATE_TEST_SUITE_P(Counts, Coupons,
                         testing::Values(CouponCase{0, 0, 870 + 110 + 50}, CouponCase{3, 3, 870 + 220 + 10},
                                         CouponCase{10, 10, 1100}, CouponCase{12, 10, 1100}));

// Points mode wins over custom types: the second flag is on and 现金 is passed as a custom type, yet
// the list ends with 积分 and the second button stays hidden.
TEST(PaymentTypes, PointsModeTakesTheFirstButtonWide) {
    const PaymentTypeButtons b = DecidePaymentTypes(true, true, {QStringLiteral("现金")});
    EXPECT_EQ(b.radioItems, (QStringList{"现金", "微信", "支付宝", "积分"}));
    EXPECT_EQ(b.radioColumns, 4);
    EXPECT_TRUE(b.fkfs1Visible);
    EXPECT_EQ(b.fkfs1Caption, QStringLiteral("积分"));
    EXPECT_TRUE(b.fkfs1Wide);
    EXPECT_FALSE(b.fkfs2Visible);
}

// The second argument tells whether the marker file is there; without it the custom list is
// ignored, even when it has entries.
TEST(PaymentTypes, CustomTypesNeedTheMarkerFile) {
    const PaymentTypeButtons b = DecidePaymentTypes(false, false, {QStringLiteral("银行卡")});
    EXPECT_EQ(b.radioItems, (QStringList{"现金", "微信", "支付宝"}));
    EXPECT_FALSE(b.fkfs1Visible);
    EXPECT_FALSE(b.fkfs2Visible);
}

TEST(PaymentTypes, OneCustomTypeIsWideTwoShareTheRow) {
    const PaymentTypeButtons one = DecidePaymentTypes(false, true, {QStringLiteral("银行卡")});
    EXPECT_EQ(one.radioItems.last(), QStringLiteral("银行卡"));
    EXPECT_TRUE(one.fkfs1Visible);
    EXPECT_TRUE(one.fkfs1Wide);
    EXPECT_FALSE(one.fkfs2Visible);
    // Two buttons are available, so the third type, 挂账, is dropped. A custom type is not compared
    // with the built-in ones, which is why 现金 stands in the list twice.
    const PaymentTypeButtons three =
        DecidePaymentTypes(false, true, {QStringLiteral("现金"), QStringLiteral("银行卡"), QStringLiteral("挂账")});
    EXPECT_EQ(three.radioItems, (QStringList{"现金", "微信", "支付宝", "现金", "银行卡"}));
    EXPECT_EQ(three.fkfs1Caption, QStringLiteral("现金"));
    EXPECT_EQ(three.fkfs2Caption, QStringLiteral("银行卡"));
    EXPECT_TRUE(three.fkfs2Visible);
    EXPECT_FALSE(three.fkfs1Wide);
    EXPECT_EQ(three.radioColumns, 3);
}

// `level` and `tongwan` are the input; `kk`, `hycz` and `czzf` are the expected states of Pan_KK,
// Pan_HYCZ and Pan_CZZF.
struct MemberCase {
    const char *level;
    bool tongwan;
    QStringList items;
    int columns;
    bool kk, hycz, czzf;
};
class MemberTypes : public testing::TestWithParam<MemberCase> {};
TEST_P(MemberTypes, ItemsAndPanelsByLevelAndEdition) {
    const MemberCase c = GetParam();
    const MemberTypeItems m = DecideMemberTypes(QString::fromLatin1(c.level), c.tongwan);
    EXPECT_EQ(m.items, c.items);
    EXPECT_EQ(m.columns, c.columns);
    EXPECT_EQ(m.Pan_KK, c.kk);
    EXPECT_EQ(m.Pan_HYCZ, c.hycz);
    EXPECT_EQ(m.Pan_CZZF, c.czzf);
}
// The edition flag matters at two of these levels. At 999 it adds 老总卡 and moves 核销 to the end, and
// at 0 it opens Pan_HYCZ without adding an item; at 555 it changes nothing. The column count
// equals the number of items in each row, so the choices stay on one line.
INSTANTIATE_TEST_SUITE_P(
    Levels, MemberTypes,
    testing::Values(MemberCase{"999", false, {"储值", "积分", "核销", "充值"}, 4, true, true, true},
                    MemberCase{"999", true, {"储值", "积分", "老总卡", "充值", "核销"}, 5, true, true, true},
                    MemberCase{"666", false, {"储值", "积分", "核销", "充值"}, 4, true, true, true},
                    MemberCase{"555", false, {"储值", "积分", "核销"}, 3, true, false, false},
                    MemberCase{"555", true, {"储值", "积分", "核销"}, 3, true, false, false},
                    MemberCase{"0", false, {"储值", "积分", "核销"}, 3, false, false, false},
                    MemberCase{"0", true, {"储值", "积分", "核销"}, 3, false, true, false}));

// A point is appended when the text has none, wherever an existing one stands; an empty amount
// becomes "." with no zero put before it.
TEST(Keypad, DecimalPointOnlyOnce) {
    EXPECT_EQ(AmountWithDecimalPoint(QStringLiteral("12")), QStringLiteral("12."));
    EXPECT_EQ(AmountWithDecimalPoint(QStringLiteral("12.")), QStringLiteral("12."));
    EXPECT_EQ(AmountWithDecimalPoint(QStringLiteral("1.5")), QStringLiteral("1.5"));
    EXPECT_EQ(AmountWithDecimalPoint(QString()), QStringLiteral("."));
}

// Windows virtual key codes: the number pad runs from 96 for 0 to 105 for 9, so 101 is its 5. A
// code without a mapping, such as 65 for the letter A, gives key 0.
TEST(Keypad, VirtualKeyCodes) {
    EXPECT_EQ(KeyForVirtualKey(96).text, QStringLiteral("0"));
    EXPECT_EQ(KeyForVirtualKey(105).text, QStringLiteral("9"));
    EXPECT_TRUE(KeyForVirtualKey(101).keypad);
    EXPECT_EQ(KeyForVirtualKey(8).key, Qt::Key_Backspace);
    EXPECT_EQ(KeyForVirtualKey(13).key, Qt::Key_Return);
    EXPECT_EQ(KeyForVirtualKey(65).key, 0);
}

// Text that is not a whole number counts as 0, the level without refunds; "1.5" is not cut down to
// 1.
TEST(RefundPermission, WholeNumbersOnly) {
    EXPECT_EQ(RefundPermission(QStringLiteral("2")), 2);
    EXPECT_EQ(RefundPermission(QStringLiteral("null")), 0);
    EXPECT_EQ(RefundPermission(QString()), 0);
    EXPECT_EQ(RefundPermission(QStringLiteral("1.5")), 0);
}

// One switch per row: the marker file or value that turns it on, and the switch it drives.
struct SwitchCase {
    const char *name;
    const char *markerFile;        // "" for none
    // May be empty, in which case the row runs with a default-constructed session and settings.
    std::function<void(SessionInfo &, AppSettings &)> adjust;
    std::function<bool(const MainSwitches &)> read;
    bool expected;
};
class Switches : public testing::TestWithParam<SwitchCase> {};
TEST_P(Switches, FollowSessionSettingsAndFiles) {
    const SwitchCase &c = GetParam();
    QTemporaryDir dir;
    // An empty name means no marker file. Creating the file without content is enough, since these
    // switches depend on its presence, and it has to exist before the decision is made.
    if (*c.markerFile) {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(c.markerFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SessionInfo session;
    AppSettings settings;
    if (c.adjust) c.adjust(session, settings);
    EXPECT_EQ(c.read(DecideMainSwitches(session, settings, ProgramFolder(dir.path()))), c.expected) << c.name;
}
const auto none = std::function<void(SessionInfo &, AppSettings &)>();
// Most rows come as an off and on pair for one switch. V.kvx works the other way round and clears
// CB_GL. Panel_TK combines two inputs: permission 0 keeps it off even with a file, 1 needs
// tksj.kvx as well, and 2 is enough by itself.
INSTANTIATE_TEST_SUITE_P(
    Table, Switches,
    testing::Values(
        SwitchCase{"KPZT off", "", none, [](const MainSwitches &s) { return s.Pan_KPZT; }, false},
        SwitchCase{"KPZT in edition 49", "", [](SessionInfo &, AppSettings &a) { a.Edition.Edition = 49; },
                   [](const MainSwitches &s) { return s.Pan_KPZT; }, true},
        SwitchCase{"VIP always", "", none, [](const MainSwitches &s) { return s.Pan_VIP; }, true},
        SwitchCase{"YHT off", "", none, [](const MainSwitches &s) { return s.Pan_YHT; }, false},
        SwitchCase{"YHT with yht.KVX", "yht.KVX", none, [](const MainSwitches &s) { return s.Pan_YHT; }, true},
        SwitchCase{"CB_GL checked", "", none, [](const MainSwitches &s) { return s.CB_GL_checked; }, true},
        SwitchCase{"CB_GL unchecked with V.kvx", "V.kvx", none, [](const MainSwitches &s) { return s.CB_GL_checked; },
                   false},
        SwitchCase{"FPBT off in mode 0", "", none, [](const MainSwitches &s) { return s.Panel_FPBT; }, false},
        SwitchCase{"FPBT on in mode 1", "", [](SessionInfo &, AppSettings &a) { a.InvoiceQrMode = "1"; },
                   [](const MainSwitches &s) { return s.Panel_FPBT; }, true},
        SwitchCase{"FP off in mode 1", "", [](SessionInfo &, AppSettings &a) { a.InvoiceQrMode = "1"; },
                   [](const MainSwitches &s) { return s.Pane_FP; }, false},
        SwitchCase{"FP on in mode 2", "", [](SessionInfo &, AppSettings &a) { a.InvoiceQrMode = "2"; },
                   [](const MainSwitches &s) { return s.Pane_FP; }, true},
        SwitchCase{"FP on in mode 3", "", [](SessionInfo &, AppSettings &a) { a.InvoiceQrMode = "3"; },
                   [](const MainSwitches &s) { return s.Pane_FP; }, true},
        SwitchCase{"JB off", "", none, [](const MainSwitches &s) { return s.Pan_JB; }, false},
        SwitchCase{"JB in shift mode 1", "", [](SessionInfo &, AppSettings &a) { a.ShiftMode = "1"; },
                   [](const MainSwitches &s) { return s.Pan_JB; }, true},
        SwitchCase{"BKZK off", "", none, [](const MainSwitches &s) { return s.Pan_BKZK; }, false},
        SwitchCase{"BKZK with key_wx 1", "", [](SessionInfo &s, AppSettings &) { s.key_wx = "1"; },
                   [](const MainSwitches &s) { return s.Pan_BKZK; }, true},
        SwitchCase{"TK off with permission 0", "TKSJ.KVX", none, [](const MainSwitches &s) { return s.Panel_TK; }, false},
        SwitchCase{"TK off with 1 and no window file", "", [](SessionInfo &s, AppSettings &) { s.key_zfb = "1"; },
                   [](const MainSwitches &s) { return s.Panel_TK; }, false},
        SwitchCase{"TK on with 1 and tksj.kvx", "tksj.kvx", [](SessionInfo &s, AppSettings &) { s.key_zfb = "1"; },
                   [](const MainSwitches &s) { return s.Panel_TK; }, true},
        SwitchCase{"TK on with 2", "", [](SessionInfo &s, AppSettings &) { s.key_zfb = "2"; },
                   [](const MainSwitches &s) { return s.Panel_TK; }, true},
        SwitchCase{"SGJF off", "", none, [](const MainSwitches &s) { return s.Pan_SGJF; }, false},
        SwitchCase{"SGJF with SGJF.kvx", "SGJF.kvx", none, [](const MainSwitches &s) { return s.Pan_SGJF; }, true}));
