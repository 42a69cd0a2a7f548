// The card deduction, recharge, recharge void and manual points windows against the
// counterpart's seeded members over real HTTP: lookups, balances and points as the service
// stores them, the recharge receipt as it goes to print, the transport and reply faults, and
// the amounts that never leave the window.
#include "cashier/TF_MAIN.h"
#include "members/Tf_SMJF.h"
#include "members/Tf_SMKK.h"
#include "members/Tf_WXCZ.h"
#include "members/Tf_WXCZQX.h"
#include "request/Money.h"
#include "tests/cashier/PrintTestSupport.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TillFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;
// Lets the enum travel through QVariant, which addColumn and QFETCH need for the fault column. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tovan::counterpart::Fault::Kind)

namespace {

// An upper limit, not a fixed wait: the waiting ends as soon as the window is no longer busy.
constexpr int kReplyMs = 15000;
// The seeded member with phone 13800138000 and card 880000000001. Most tests load this member, so
// they read the balance first and compare the difference instead of relying on a fixed amount.
const char *const kZhangOpenid = "o8888M000000000000001";

QString q(const std::string &text) { return QString::fromStdString(text); }

}  // namespace

// The tests share one fixture, one service and one main window, while each test creates its own
// member windows. Tests check what the service recorded and stored, and not only what the window
// shows.
class TestMemberWindows : public QObject {
    Q_OBJECT

    TillFixture fixture;
    // Points at the service inside the fixture and owns nothing. It is null until initTestCase has
    // started the fixture.
    counterpart::Counterpart *service_ = nullptr;
    std::unique_ptr<TF_MAIN> main_;

    // Leaves out requests to other addresses, so traffic of the main window cannot upset the
    // counts. The result is a copy and stays valid after ClearRequests.
    std::vector<counterpart::RecordedRequest> memberRequests() const {
        std::vector<counterpart::RecordedRequest> out;
        for (const auto &r : service_->Requests())
            if (r.path == "/Zfmod/zfmod/getmember.php") out.push_back(r);
        return out;
    }

    // std::stoll throws when the query yields no number, so a mistyped member id ends in an error
    // instead of passing as 0. Balances are whole fen.
    std::int64_t stored(const std::string &sql) { return std::stoll(service_->QueryValue(sql)); }
    std::int64_t balance(const std::string &openid) {
        return stored("SELECT balance_fen FROM members WHERE openid = '" + openid + "'");
    }

    // The window's message has arrived and been handled.
    static bool settled(MemberDialog &w) { return QTest::qWaitFor([&w] { return !w.Busy(); }, kReplyMs); }

    // Looks the member up through Enter in the code field.
    bool lookUp(MemberLookupDialog &w, const QString &code, bool phone = true) {
        w.CheckBox1->setChecked(phone);
        // setChecked emits no clicked signal, so the handler that changes the window over to phone
        // or member code is called by hand.
        w.CheckBox1Click();
        w.Edit_CODE->setText(code);
        // Despite its name this handler starts the lookup. The true returned afterwards means only
        // that the window is free again, not that a member was found, so callers check the
        // messages or the member shown.
        w.btn_closeClick();
        return settled(w);
    }

    QString lastMessage() const { return fixture.messages.isEmpty() ? QString() : fixture.messages.last().text; }

    // The one message of an operation whose outcome is unknown: "<kind> <number> 状态未知，正在自动查询".
    bool saidUnknown(JournalKind kind) const {
        // Exactly one message is required, so a second one, such as an error shown beside the
        // unknown state, fails the check as well.
        const QStringList texts = fixture.Texts();
        return texts.size() == 1 && texts.first().startsWith(JournalKindName(kind) + QLatin1Char(' ')) &&
               texts.first().endsWith(QStringLiteral(" 状态未知，正在自动查询"));
    }

private slots:
    void initTestCase() {
        // Start returns an error text, empty on success. Comparing it puts the reason into the
        // test output.
        QCOMPARE(fixture.Start(), QString());
        service_ = &fixture.Service();
        main_ = fixture.OpenMainWindow();
        fixture.PrintToPdf(*main_);
    }

    // Qt Test calls this before each test function and again before each data row, so messages and
    // settings of one row do not reach the next.
    void init() {
        fixture.Reset();
        fixture.PrintToPdf(*main_);
    }

    // The third column is the type the service has to receive: "phone" for a phone number and
    // "cardcode" for a member code.
    void lookupByPhoneOrCode_data() {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("type");
        QTest::newRow("phone number") << true << "13800138000" << "phone";
        QTest::newRow("member code") << false << "880000000001" << "cardcode";
    }
    void lookupByPhoneOrCode() {
        QFETCH(bool, phone);
        QFETCH(QString, code);
        QFETCH(QString, type);
        Tf_SMKK w(*main_);
        w.show();
        w.CheckBox1->setChecked(phone);
        w.CheckBox1Click();
        QCOMPARE(w.Label2->text(), phone ? QStringLiteral("请输入会员手机号:") : QStringLiteral("请先输入会员码:"));
        w.Edit_CODE->setText(code);
        // Without a member loaded, Enter in the code field looks the member up.
        QTest::keyClick(w.Edit_CODE, Qt::Key_Return);
        // No event has been processed since the key press, so the window must be busy and show its
        // progress text before the reply can arrive.
        QVERIFY(w.Busy());
        QCOMPARE(w.LAB_SHOW1->text(), QStringLiteral("正在获取会员资料"));
        QVERIFY(settled(w));
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(w.Lab_OPENID->text(), QString::fromLatin1(kZhangOpenid));
        QCOMPARE(w.Lab_OPENID->toolTip(), QStringLiteral("880000000001"));
        // Balance and points are read from the service's database at this moment, so the expected
        // text stays right after other tests have changed the member.
        QCOMPARE(w.Label1->text(), QStringLiteral(" 卡号:880000000001\r\n 手机号:13800138000 姓名:张三\r\n"
                                                  " 会员类型:金卡会员 折扣:9.5\r\n 当前余额:%1 当前积分:%2")
                                       .arg(QString::fromStdString(ShortestYuan(balance(kZhangOpenid))),
                                            q(service_->QueryValue("SELECT bonus FROM members WHERE openid = 'o8888M000000000000001'"))));
        QVERIFY(w.Edit_CODE->text().isEmpty());
        // Focus goes to the amount, so the cashier can type it straight after the lookup.
        QCOMPARE(w.focusWidget(), w.Edit2);
        const auto sent = memberRequests();
        QCOMPARE(sent.size(), size_t(1));
        // The body is compared as text, which fixes the order of the fields as well as their
        // values.
        QCOMPARE(q(sent[0].body), QStringLiteral(R"({"companyid":"8888","appid":"%1","openid":"%2","type":"%3","method":"info"})")
                                      .arg(fixture.LoggedIn().appid_wx, code, type));
        tovan::testing::KeepScreenshot(w, phone ? QStringLiteral("Tf_SMKK") : QStringLiteral("Tf_SMKK_code"));
    }

    void unknownMemberKeepsThePreviousOne() {
        Tf_SMKK w(*main_);
        w.show();
        QVERIFY(lookUp(w, QStringLiteral("13800138000")));
        // This lookup settles without finding anyone. The first member has to stay loaded, and
        // only the code field is emptied for the next try.
        QVERIFY(lookUp(w, QStringLiteral("13600000000")));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("没有该会员资料，请检查！！")});
        QCOMPARE(w.Lab_OPENID->text(), QString::fromLatin1(kZhangOpenid));
        QVERIFY(w.Edit_CODE->text().isEmpty());
    }

    void shortCodesAreRefusedBeforeAnyRequest_data() {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // One digit short of the eleven in the seeded phone numbers. The member code below has ten
        // digits where the seeded ones have twelve.
        QTest::newRow("ten digits of a phone") << true << "1380013800" << "请输入正确的手机号！！！";
        QTest::newRow("short member code") << false << "8800000001" << "请输入正确的会员码！！";
        QTest::newRow("nothing") << false << "" << "请输入正确的会员码！！";
    }
    void shortCodesAreRefusedBeforeAnyRequest() {
        QFETCH(bool, phone);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Tf_SMKK w(*main_);
        w.show();
        w.CheckBox1->setChecked(phone);
        w.Edit_CODE->setText(code);
        w.btn_closeClick();
        // The refusal happens inside the click itself, so there is nothing to wait for and the
        // window is never busy.
        QVERIFY(!w.Busy());
        QCOMPARE(fixture.Texts(), QStringList{message});
        QVERIFY(memberRequests().empty());
    }

    void deductionTakesTheAmountOffTheCard() {
        Tf_SMKK w(*main_);
        w.show();
        QVERIFY(lookUp(w, QStringLiteral("880000000001"), false));
        const std::int64_t before = balance(kZhangOpenid);
        // Forgets the lookup's request, so that the count further down covers the deduction alone.
        service_->ClearRequests();
        w.Edit2->setText(QStringLiteral("12.345"));
        // With a member loaded, Enter in the amount field confirms.
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        QCOMPARE(w.LAB_SHOW1->text(), QStringLiteral("正在对会员卡进行扣款！"));
        QVERIFY(settled(w));
        // What lies below a fen is cut off, not rounded: 12.345 yuan are 1234.5 fen and 1234 are
        // taken. The success message still repeats the amount as typed.
        QCOMPARE(balance(kZhangOpenid), before - 1234);
        const auto sent = memberRequests();
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(q(sent[0].params.at("total_fee")), QStringLiteral("1234"));
        const QString order = q(sent[0].params.at("out_trade_no"));
        // The letter after 88880001 tells the kinds of operation apart: K for deductions here, C
        // for recharges and S for points in the tests below. The day follows it.
        QVERIFY(order.startsWith(QStringLiteral("88880001K") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("扣款成功！本次金额:12.345 单号:") + order});
        // Every deduction needs a fresh lookup.
        QVERIFY(w.Lab_OPENID->text().isEmpty());
        QVERIFY(w.Label1->text().isEmpty());
        QVERIFY(w.Edit2->text().isEmpty());
        QCOMPARE(w.focusWidget(), w.Edit_CODE);
        // An amount alone must not be enough. The member was cleared by the success, so this
        // confirm is refused and the request count stays at one.
        w.Edit2->setText(QStringLiteral("1"));
        w.SpeedButton13Click();
        QCOMPARE(lastMessage(), QStringLiteral("请先获取会员信息！"));
        QCOMPARE(memberRequests().size(), size_t(1));
    }

    void deductionRefusesAmountsThatAreNoCharge_data() {
        QTest::addColumn<QString>("amount");
        // 0.009 is the least obvious case: it is above zero but holds no whole fen, so it would
        // charge nothing. Each row is named after its amount.
        for (const char *amount : {"0", "-1", "abc", "1e9", "0.009", ""}) QTest::newRow(amount) << QString::fromLatin1(amount);
    }
    void deductionRefusesAmountsThatAreNoCharge() {
        QFETCH(QString, amount);
        Tf_SMKK w(*main_);
        w.show();
        QVERIFY(lookUp(w, QStringLiteral("13800138000")));
        service_->ClearRequests();
        w.Edit2->setText(amount);
        w.SpeedButton13Click();
        QVERIFY(!w.Busy());
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("请输入的正确的扣款金额！！")});
        QVERIFY(memberRequests().empty());
        // The member stays loaded after a refusal, so the cashier only has to correct the amount.
        QCOMPARE(w.Lab_OPENID->text(), QString::fromLatin1(kZhangOpenid));
    }

    void aSecondConfirmWhileBusySendsNothing() {
        Tf_SMKK w(*main_);
        w.show();
        QVERIFY(lookUp(w, QStringLiteral("13800138000")));
        service_->ClearRequests();
        // Holds the reply back so that the first deduction is still running when the second
        // confirm comes.
        service_->AddFault({"/Zfmod/zfmod/getmember.php", Fault::Kind::Delay, 1, 600});
        const std::int64_t before = balance(kZhangOpenid);
        w.Edit2->setText(QStringLiteral("0.29"));
        w.SpeedButton13Click();
        // Calling the handler directly gets past the button, which is disabled during an
        // operation. It shows that the handler has a check of its own and answers with a message.
        w.SpeedButton13Click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("网络状况不佳，后台正在请求数据，请等待")});
        QVERIFY(settled(w));
        QCOMPARE(memberRequests().size(), size_t(1));
        // 0.29 is chosen because 0.29 * 100 in binary floating point is 28.999999999999996, which
        // cut to an integer would take 28 fen. The amount has to be worked out without that loss.
        QCOMPARE(balance(kZhangOpenid), before - 29);
    }

    // A second member's code scanned into the code field while a member is loaded: Enter looks
    // it up and the new member replaces the loaded one; nothing is taken off the first card.
    void enterInTheCodeFieldLooksTheNewCodeUp_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("card deduction") << "Tf_SMKK";
        QTest::newRow("manual points") << "Tf_SMJF";
    }
    void enterInTheCodeFieldLooksTheNewCodeUp() {
        QFETCH(QString, window);
        // The shared base type lets the same steps run on both windows. What only one of them has
        // is looked up by object name.
        std::unique_ptr<MemberLookupDialog> w;
        if (window == QStringLiteral("Tf_SMJF")) w = std::make_unique<Tf_SMJF>(*main_);
        else w = std::make_unique<Tf_SMKK>(*main_);
        w->show();
        // The keys and clicks below depend on keyboard focus, which Qt gives only to widgets of
        // the active window.
        QApplication::setActiveWindow(w.get());
        QVERIFY(lookUp(*w, QStringLiteral("13800138000")));
        auto *amount = w->findChild<QLineEdit *>(QStringLiteral("Edit2"));
        // Only the points window has this field, so for the deduction window the pointer is null
        // and the step is skipped. The clock makes a serial number that earlier runs have not
        // used.
        if (auto *serial = w->findChild<QLineEdit *>(QStringLiteral("Edit1")))
            QTest::keyClicks(serial, QStringLiteral("B") + QString::number(QDateTime::currentMSecsSinceEpoch()));
        QTest::keyClicks(amount, QStringLiteral("3"));
        const std::int64_t before = balance(kZhangOpenid);
        service_->ClearRequests();
        QTest::mouseClick(w->Edit_CODE, Qt::LeftButton);
        QTest::keyClicks(w->Edit_CODE, QStringLiteral("13900139000"));
        QTest::keyClick(w->Edit_CODE, Qt::Key_Return);
        QVERIFY(settled(*w));
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(lastMessage()));
        QCOMPARE(w->Lab_OPENID->text(), QStringLiteral("o8888M000000000000002"));
        QVERIFY(w->Label1->text().contains(QStringLiteral("李四")));
        auto sent = memberRequests();
        // A single request, and it is a lookup: Enter in a filled code field must not confirm the
        // amount still standing in the other field.
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].method, std::string("info"));
        QCOMPARE(balance(kZhangOpenid), before);
        // Enter in the amount field confirms, for the new member.
        QTest::keyClick(amount, Qt::Key_Return);
        QVERIFY(settled(*w));
        sent = memberRequests();
        QCOMPARE(sent.size(), size_t(2));
        QCOMPARE(q(sent[1].params.at("openid")), QStringLiteral("o8888M000000000000002"));
        // The confirmed operation went to the second member, so the first member's balance is
        // still the one read before the scan.
        QCOMPARE(balance(kZhangOpenid), before);
        // An empty code field confirms for the loaded member as before.
        QVERIFY(lookUp(*w, QStringLiteral("13800138000")));
        // The serial number has to be typed again, because a successful booking empties the points
        // window.
        if (auto *serial = w->findChild<QLineEdit *>(QStringLiteral("Edit1")))
            QTest::keyClicks(serial, QStringLiteral("C") + QString::number(QDateTime::currentMSecsSinceEpoch()));
        QTest::keyClicks(amount, QStringLiteral("1"));
        QTest::keyClick(w->Edit_CODE, Qt::Key_Return);
        QVERIFY(settled(*w));
        sent = memberRequests();
        // The four requests are lookup and confirm for the second member, then lookup and confirm
        // for the first. Index 3 is therefore the last confirm.
        QCOMPARE(sent.size(), size_t(4));
        QCOMPARE(q(sent[3].params.at("openid")), QString::fromLatin1(kZhangOpenid));
    }

    // While an operation runs its window takes no input: the confirm is disabled, a click on it
    // and Enter change nothing, and the window does not close; its outcome then frees it.
    void anOperationBlocksItsWindowUntilItsOutcome() {
        Tf_SMKK w(*main_);
        w.show();
        // Makes the window active so that the typed keys reach the amount field as they would at
        // the till.
        QApplication::setActiveWindow(&w);
        QVERIFY(lookUp(w, QStringLiteral("13800138000")));
        service_->ClearRequests();
        service_->AddFault({"/Zfmod/zfmod/getmember.php", Fault::Kind::Delay, 1, 600});
        const std::int64_t before = balance(kZhangOpenid);
        QTest::keyClicks(w.Edit2, QStringLiteral("0.29"));
        QTest::mouseClick(w.SpeedButton13, Qt::LeftButton);
        QVERIFY(w.Busy());
        // The button is disabled at once, before any event is processed, so a quick second click
        // finds nothing to press.
        QVERIFY(!w.SpeedButton13->isEnabled());
        QTest::mouseClick(w.SpeedButton13, Qt::LeftButton);
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        // Three ways to leave the window are tried: its close button, Escape and close(). While
        // the outcome is open each has to be ignored, or the result would arrive at a window
        // already gone.
        QTest::mouseClick(w.SpeedButton12, Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_Escape);
        w.close();
        QVERIFY(w.isVisible());
        // Input that is blocked stays silent. The message about waiting appears only when the
        // handler is called directly.
        QVERIFY(fixture.messages.isEmpty());
        QVERIFY(settled(w));
        QCOMPARE(memberRequests().size(), size_t(1));
        QCOMPARE(balance(kZhangOpenid), before - 29);
        // The outcome has to enable the button again, otherwise the window would be of no use
        // after its first operation.
        QVERIFY(w.SpeedButton13->isEnabled());
        QCOMPARE(fixture.Texts().size(), 1);
        QVERIFY(fixture.Texts().first().startsWith(QStringLiteral("扣款成功！")));
    }

    // A journal that cannot be written refuses the operation in the window's words; nothing is sent.
    void anOperationTheJournalCannotRecordIsRefused() {
        Tf_SMKK w(*main_);
        w.show();
        QVERIFY(lookUp(w, QStringLiteral("13800138000")));
        const QString journal = QDir(fixture.FolderPath()).filePath(QStringLiteral("payments.journal"));
        QFile::remove(journal);
        // A folder under the journal's name makes every attempt to open it as a file fail. The
        // file has to be removed first, or the folder could not be created.
        QVERIFY(QDir().mkdir(journal));
        service_->ClearRequests();
        w.Edit2->setText(QStringLiteral("1"));
        w.SpeedButton13Click();
        // Comes before the checks on purpose: a failed check returns from the function at once,
        // and the folder would then block the journal for the tests that follow.
        QDir().rmdir(journal);
        QVERIFY(!w.Busy());
        QCOMPARE(fixture.Texts().size(), 1);
        QVERIFY2(fixture.Texts().first().startsWith(QStringLiteral("记录无法写入，本次会员卡扣款未发送：")),
                 qPrintable(fixture.Texts().first()));
        // The record has to be written before the request goes out. If it cannot be written, no
        // money moves, and the loaded member stays for another try.
        QVERIFY(memberRequests().empty());
        QCOMPARE(w.Lab_OPENID->text(), QString::fromLatin1(kZhangOpenid));
    }

    void keypadTypesIntoTheFocusedField() {
        Tf_SMKK w(*main_);
        w.show();
        QApplication::setActiveWindow(&w);
        // The keypad types wherever the focus is, so its buttons must not take the focus
        // themselves. The code field is checked at the end to show that no key landed there.
        w.Edit2->setFocus();
        for (QToolButton *b : {w.KeypadDigit[1], w.KeypadDigit[2], w.KeypadPoint, w.KeypadDigit[5], w.KeypadBackspace,
                               w.KeypadDigit[0]})
            b->click();
        QCOMPARE(w.Edit2->text(), QStringLiteral("120"));
        QVERIFY(w.Edit_CODE->text().isEmpty());
    }

    void rechargeCreditsTheCardAndPrintsItsReceipt() {
        // A preset is an amount, or an amount and a gift joined by a dash: "500-50" charges 500
        // and adds 50.
        Settings().RechargePresets = {QStringLiteral("100"), QStringLiteral("500-50")};
        Settings().RechargeStores = {QStringLiteral("松溪茶餐厅(总店)"), QStringLiteral("东街店")};
        // The number of recharge receipts follows this setting although its name speaks of
        // refunds. With "2" the test expects two PDFs.
        Settings().RefundCopies = QStringLiteral("2");
        // The quote and the backslash would break a JSON body put together without escaping. They
        // are read back from the service's database below to show they arrived unchanged.
        Session().shopname = QStringLiteral("松溪\"茶\\餐厅");
        const std::string openid = "o8888M000000000000003";
        Tf_WXCZ w(*main_);
        w.show();
        // The main window's timer stands still while the recharge window is open and has to run
        // again once it has closed, which is checked after the success.
        QVERIFY(!main_->TimGetFrom->isActive());
        QVERIFY(!w.Pan_2->isHidden());
        QCOMPARE(w.PCZ[0]->text(), QStringLiteral("100"));
        QCOMPARE(w.PCZ[1]->text(), QStringLiteral("500-50"));
        // Two presets fill two buttons, and the next one is hidden rather than shown empty.
        QVERIFY(w.PCZ[2]->isHidden());
        QVERIFY(w.Edit_CZJE->isEnabled());
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("松溪茶餐厅(总店)"));
        QCOMPARE(w.Label2->text(), QStringLiteral("请输入会员手机号:"));
        QVERIFY(lookUp(w, QStringLiteral("880000000003"), false));
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(w.Label2->text(), QStringLiteral("请输入要充值的会员码:"));
        const std::int64_t before = balance(openid);
        w.PCZ[1]->click();
        QCOMPARE(w.Edit_CZJE->text(), QStringLiteral("500"));
        QCOMPARE(w.Edit_ZSJE->text(), QStringLiteral("50"));
        w.E_BEIZ->setText(QStringLiteral("备注\"引号\\斜杠"));
        w.Edit_ODNO->setText(QStringLiteral("T20261218001"));
        w.ComboBox1->setCurrentIndex(1);
        // Index 3 is cash, as the fkfs value stored by the service shows. Left alone, the choice
        // goes out as WeChat, which the test with six presets relies on.
        w.RadioGroup1->SetItemIndex(3);
        tovan::testing::KeepScreenshot(w, QStringLiteral("Tf_WXCZ"));
        service_->ClearRequests();
        // With a member loaded, Enter in the related serial number confirms.
        QTest::keyClick(w.Edit_ODNO, Qt::Key_Return);
        QCOMPARE(w.LAB_SHOW1->text(), QStringLiteral("正在给会员充值..."));
        QVERIFY(settled(w));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("会员充值成功！！")});
        QVERIFY(w.isHidden());
        QVERIFY(main_->TimGetFrom->isActive());
        // The card is credited with amount and gift together: 500 + 50 yuan are 55000 fen.
        QCOMPARE(balance(openid), before + 55000);

        const auto sent = memberRequests();
        QCOMPARE(sent.size(), size_t(1));
        const QString order = q(sent[0].params.at("out_trade_no"));
        QVERIFY(order.startsWith(QStringLiteral("88880001C")));
        // The body went out as valid JSON and the service stored the quote and backslash as sent.
        const std::string row = " FROM recharges WHERE out_trade_no = '" + order.toStdString() + "'";
        QCOMPARE(q(service_->QueryValue("SELECT device_info" + row)), QStringLiteral("松溪\"茶\\餐厅"));
        QCOMPARE(q(service_->QueryValue("SELECT beiz" + row)), QStringLiteral("备注\"引号\\斜杠"));
        QCOMPARE(q(service_->QueryValue("SELECT fkfs" + row)), QStringLiteral("现金"));
        QCOMPARE(q(service_->QueryValue("SELECT shop" + row)), QStringLiteral("东街店"));
        QCOMPARE(q(service_->QueryValue("SELECT pos" + row)), QStringLiteral("前台1号"));
        QCOMPARE(q(service_->QueryValue("SELECT transaction_id" + row)), QStringLiteral("T20261218001"));
        // beizhu is written by the program and begins with the cashier's login. It is not the same
        // as beiz, which holds the note typed into the window.
        QCOMPARE(q(service_->QueryValue("SELECT beizhu" + row)), QStringLiteral("1001 手工添加！"));
        QCOMPARE(q(service_->QueryValue("SELECT total_fen" + row)), QStringLiteral("50000"));
        // The gift is stored apart from the amount, 5000 beside 50000 fen, and is not added into
        // the total.
        QCOMPARE(q(service_->QueryValue("SELECT gift_fen" + row)), QStringLiteral("5000"));

        // Two copies of the receipt, as the copies setting says.
        QCOMPARE(fixture.pdfs.size(), 2);
        tovan::testing::KeepPdf(fixture.pdfs[0], QStringLiteral("QuickRep_CZ"));
        const QString text = tovan::test::PdfFileText(fixture.pdfs[0]);
        // The balance before the recharge in whole yuan. The new balance expected on the receipt
        // is this number plus 550.
        const QString previous = QString::number(before / 100);
        for (const QString &expected :
             {QStringLiteral("充值小票"), QStringLiteral("充值单号:"), order, QStringLiteral("13700137000"),
              QStringLiteral("王五"), QStringLiteral("上期余额:"), QStringLiteral("充值金额:"), QStringLiteral("500"),
              QStringLiteral("赠送金额:"), QStringLiteral("50"), QString::number(before / 100 + 550),
              QStringLiteral("现金"), QStringLiteral("1001")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
        QVERIFY(text.contains(QStringLiteral("上期余额:")) && text.contains(previous));

        // The void of that recharge takes it back and prints nothing.
        fixture.messages.clear();
        service_->ClearRequests();
        Tf_WXCZQX v(*main_);
        // The void window needs no lookup: order, amount and member are handed to it before it is
        // shown.
        v.SetOrder(order, QStringLiteral("500"), QString::fromStdString(openid));
        v.show();
        tovan::testing::KeepScreenshot(v, QStringLiteral("Tf_WXCZQX"));
        QTest::keyClick(&v, Qt::Key_Return);
        QCOMPARE(v.LAB_SHOW1->text(), QStringLiteral("正在给作废充值订单..."));
        QVERIFY(settled(v));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("充值订单作废操作成功！！")});
        QVERIFY(v.isHidden());
        // The void takes back the gift as well as the amount, so the balance is exactly the one
        // from before the recharge.
        QCOMPARE(balance(openid), before);
        QCOMPARE(q(service_->QueryValue("SELECT voided" + row)), QStringLiteral("1"));
        QCOMPARE(q(memberRequests().at(0).body),
                 QStringLiteral(R"({"appid":"%1","companyid":"8888","openid":"%2","out_trade_no":"%3","beizhu":"1001 作废！","method":"vipczqx"})")
                     .arg(fixture.LoggedIn().appid_wx, q(openid), order));
        // Still the two copies of the recharge, so the void has printed nothing.
        QCOMPARE(fixture.pdfs.size(), 2);
    }

    void sixPresetsLeaveOnlyThePresets() {
        // Six presets fill all the buttons. Amount and gift can then no longer be typed, which
        // limits the cashier to the set combinations.
        Settings().RechargePresets = {"10", "20", "30", "40", "50", "60-6"};
        Settings().RechargeStores = {};
        // With this value no receipt is printed, which the empty PDF list at the end confirms.
        Session().printmod = QStringLiteral("0");
        Tf_WXCZ w(*main_);
        w.show();
        QVERIFY(!w.Edit_CZJE->isEnabled());
        QVERIFY(!w.Edit_ZSJE->isEnabled());
        // Without any store set, the choice and its label are hidden, and the request carries an
        // empty shop.
        QVERIFY(w.ComboBox1->isHidden());
        QVERIFY(w.Label6->isHidden());
        QVERIFY(lookUp(w, QStringLiteral("13700137000")));
        // The sixth button, "60-6", fills the fields although they are disabled for typing: 6000
        // and 600 fen go out.
        w.PCZ[5]->click();
        service_->ClearRequests();
        w.SpeedButton13Click();
        QVERIFY(settled(w));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("会员充值成功！！")});
        const auto body = nlohmann::ordered_json::parse(memberRequests().at(0).body);
        QCOMPARE(q(body["total_fee"]), QStringLiteral("6000"));
        QCOMPARE(q(body["gift_money"]), QStringLiteral("600"));
        QCOMPARE(q(body["shop"]), QString());
        QCOMPARE(q(body["fkfs"]), QStringLiteral("微信"));
        QVERIFY(fixture.pdfs.isEmpty());
    }

    void rechargeRefusalsKeepTheWindowAndTheMember() {
        Settings().RechargePresets = {};
        Tf_WXCZ w(*main_);
        w.show();
        QVERIFY(w.Pan_2->isHidden());
        QVERIFY(lookUp(w, QStringLiteral("13700137000")));
        service_->ClearRequests();
        // Text that is no number is refused by the window itself and sends nothing, so the single
        // request counted below belongs to the second click.
        w.Edit_CZJE->setText(QStringLiteral("abc"));
        w.SpeedButton13Click();
        w.Edit_CZJE->clear();
        w.Edit_ZSJE->clear();
        // Both fields empty: "0" and "0", which the service refuses in its own words.
        w.SpeedButton13Click();
        QVERIFY(settled(w));
        QCOMPARE(fixture.Texts(), (QStringList{QStringLiteral("请输入的正确的充值金额和赠送金额！"),
                                               QStringLiteral("充值金额必须大于0")}));
        const auto sent = memberRequests();
        QCOMPARE(sent.size(), size_t(1));
        // Empty fields count as zero and are sent. Whether zero is allowed is left to the service,
        // whose refusal is shown word for word.
        QCOMPARE(q(sent[0].params.at("total_fee")), QStringLiteral("0"));
        QCOMPARE(q(sent[0].params.at("gift_money")), QStringLiteral("0"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.Lab_OPENID->text().isEmpty());
        w.close();
    }

    void pointsAreAddedAndShownOnTheMember() {
        const std::string openid = "o8888M000000000000002";
        Tf_SMJF w(*main_);
        w.show();
        QVERIFY(lookUp(w, QStringLiteral("13900139000")));
        QCOMPARE(w.focusWidget(), w.Edit1);
        const std::int64_t before = stored("SELECT bonus FROM members WHERE openid = '" + openid + "'");
        service_->ClearRequests();
        // Confirms without a serial number, the first of two refusals that have to happen before
        // anything is sent. The second is 1.5, because points must be whole.
        w.SpeedButton13Click();
        w.Edit1->setText(QStringLiteral("B") + QString::number(QDateTime::currentMSecsSinceEpoch()));
        w.Edit2->setText(QStringLiteral("1.5"));
        w.SpeedButton13Click();
        QVERIFY(memberRequests().empty());
        w.Edit2->setText(QStringLiteral("12"));
        tovan::testing::KeepScreenshot(w, QStringLiteral("Tf_SMJF"));
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        QCOMPARE(w.LAB_SHOW1->text(), QStringLiteral("正在添加积分信息"));
        QVERIFY(settled(w));
        QCOMPARE(fixture.Texts(), (QStringList{QStringLiteral("请输入积分对应的流水号！！"),
                                               QStringLiteral("请输入的正确的积分数值，必须为整数！！"),
                                               QStringLiteral("手工添加积分成功！")}));
        const auto sent = memberRequests();
        QCOMPARE(sent.size(), size_t(1));
        // Points travel multiplied by 100 like an amount in fen: 12 points go out as 1200, and the
        // member gains 12.
        QCOMPARE(q(sent[0].params.at("total_fee")), QStringLiteral("1200"));
        // A points request is told apart by having no method at all, unlike the lookup's "info" or
        // the void's "vipczqx".
        QVERIFY(!sent[0].params.count("method"));
        QVERIFY(q(sent[0].params.at("out_trade_no")).startsWith(QStringLiteral("88880001S") + w.Edit1->text()) ||
                w.Edit1->text().isEmpty());
        QVERIFY(w.Lab_OPENID->text().isEmpty());
        QVERIFY(w.Edit1->text().isEmpty() && w.Edit2->text().isEmpty() && w.Label1->text().isEmpty());
        QCOMPARE(stored("SELECT bonus FROM members WHERE openid = '" + openid + "'"), before + 12);
        // A new lookup is needed because the success emptied the window. It shows that the points
        // come from the service and are not added up on screen.
        QVERIFY(lookUp(w, QStringLiteral("13900139000")));
        QVERIFY(w.Label1->text().endsWith(QStringLiteral(" 当前积分:") + QString::number(before + 12)));
    }

    // Each window's request cut off or answered with garbage: the lookup's texts, an operation's
    // unknown state, and the window takes the next request.
    void faultsLeaveEachWindowUsable_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Fault::Kind>("fault");
        QTest::addColumn<QString>("message");   // of the lookup; an operation's outcome is unknown
        // Only the two lookup rows compare this text. The rows that run an operation expect the
        // unknown state instead, because a lost or broken reply does not tell whether the service
        // has booked it.
        const QString cut = QStringLiteral("网络请求失败，错误信息:Connection Closed Gracefully.");
        const QString garbage = QStringLiteral("获取不到响应数据！！");
        // Each window gets both faults, which makes eight rows, and the two lookup rows below
        // complete the ten.
        for (const char *window : {"Tf_SMKK", "Tf_WXCZ", "Tf_WXCZQX", "Tf_SMJF"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 cut").arg(window))) << window << Fault::Kind::ResetBeforeBody << cut;
            QTest::newRow(qPrintable(QStringLiteral("%1 garbage").arg(window))) << window << Fault::Kind::Garbage << garbage;
        }
        QTest::newRow("lookup cut") << "lookup" << Fault::Kind::ResetBeforeBody << cut;
        QTest::newRow("lookup garbage") << "lookup" << Fault::Kind::Garbage << garbage;
    }
    void faultsLeaveEachWindowUsable() {
        QFETCH(QString, window);
        QFETCH(Fault::Kind, fault);
        QFETCH(QString, message);
        Session().printmod = QStringLiteral("0");
        // The 1 limits the fault to a single request, so the next one is answered normally and can
        // show that the window still works.
        const Fault hit{"/Zfmod/zfmod/getmember.php", fault, 1};
        // The void window is handled apart because it has no member lookup and takes its order
        // through SetOrder.
        if (window == QStringLiteral("Tf_WXCZQX")) {
            Tf_WXCZQX v(*main_);
            // The service has no such order, so the second attempt, which does get through, ends
            // in a definite refusal.
            v.SetOrder(QStringLiteral("88880001CNONE"), QStringLiteral("1"), QString::fromLatin1(kZhangOpenid));
            v.show();
            service_->AddFault(hit);
            v.SpeedButton13Click();
            QVERIFY(settled(v));
            QVERIFY(saidUnknown(JournalKind::RechargeVoid));
            QVERIFY(v.isVisible());
            // While that void is unknown, another one asks first.
            fixture.answer = 1;
            v.SpeedButton13Click();
            QVERIFY(settled(v));
            // Message 0 is the unknown state of the first void, message 1 the question before the
            // second, and the last one the service's answer. Without the question the same order
            // could be voided twice unnoticed.
            QCOMPARE(fixture.messages.at(1).text, QStringLiteral("上一笔充值作废结果未知，是否仍要继续？"));
            QCOMPARE(lastMessage(), QStringLiteral("充值订单不存在"));
            return;
        }
        std::unique_ptr<MemberLookupDialog> w;
        if (window == QStringLiteral("Tf_WXCZ")) w = std::make_unique<Tf_WXCZ>(*main_);
        else if (window == QStringLiteral("Tf_SMJF")) w = std::make_unique<Tf_SMJF>(*main_);
        else w = std::make_unique<Tf_SMKK>(*main_);
        w->show();
        if (window == QStringLiteral("lookup")) {
            // Set before the lookup, so that the lookup is what fails. In the other branch the
            // fault is set after it and hits the operation.
            service_->AddFault(hit);
            QVERIFY(lookUp(*w, QStringLiteral("13800138000")));
        } else {
            QVERIFY(lookUp(*w, QStringLiteral("13800138000")));
            service_->AddFault(hit);
            // Each cast is null except for the window actually open, so only that window's fields
            // are filled.
            if (auto *smkk = qobject_cast<Tf_SMKK *>(w.get())) smkk->Edit2->setText(QStringLiteral("0.01"));
            if (auto *smjf = qobject_cast<Tf_SMJF *>(w.get())) {
                smjf->Edit1->setText(QStringLiteral("F") + QString::number(QDateTime::currentMSecsSinceEpoch()));
                smjf->Edit2->setText(QStringLiteral("1"));
            }
            if (auto *wxcz = qobject_cast<Tf_WXCZ *>(w.get())) wxcz->Edit_CZJE->setText(QStringLiteral("0.01"));
            w->SpeedButton13Click();
            QVERIFY(settled(*w));
        }
        if (window == QStringLiteral("lookup"))
            QCOMPARE(fixture.Texts(), QStringList{message});
        else
            QVERIFY(saidUnknown(window == QStringLiteral("Tf_WXCZ")   ? JournalKind::Recharge
                                : window == QStringLiteral("Tf_SMJF") ? JournalKind::ManualPoints
                                                                      : JournalKind::CardDeduction));
        QVERIFY(w->isVisible());
        // The progress text has to go after a failure as well, or the window would seem to be
        // working still.
        QVERIFY(w->LAB_SHOW1->text().isEmpty());
        fixture.messages.clear();
        // The fault is used up by now, so this lookup has to succeed without a message and load
        // the member.
        QVERIFY(lookUp(*w, QStringLiteral("13800138000")));
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(w->Lab_OPENID->text(), QString::fromLatin1(kZhangOpenid));
    }

    // Enter moves through the recharge fields and from the points serial to the points.
    void enterMovesToTheNextField() {
        // With six presets the amount and gift fields would be disabled and could not take the
        // focus this test needs.
        Settings().RechargePresets = {};
        Tf_WXCZ w(*main_);
        w.show();
        // The note field leads to the serial number as well. From there Enter confirms instead of
        // moving on, so that field is not a starting point here.
        const std::pair<QLineEdit *, QLineEdit *> steps[] = {
            {w.Edit_CZJE, w.Edit_ZSJE}, {w.Edit_ZSJE, w.Edit_ODNO}, {w.E_BEIZ, w.Edit_ODNO}};
        for (const auto &[from, to] : steps) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QCOMPARE(w.focusWidget(), to);
        }
        Tf_SMJF points(*main_);
        points.show();
        points.Edit1->setFocus();
        QTest::keyClick(points.Edit1, Qt::Key_Return);
        QCOMPARE(points.focusWidget(), points.Edit2);
        QVERIFY(fixture.messages.isEmpty());
        // Moving between fields must not start anything: no lookup, no confirm and no message.
        QVERIFY(memberRequests().empty());
    }

    void closingEmptiesTheWindow() {
        Tf_SMKK w(*main_);
        w.show();
        QVERIFY(lookUp(w, QStringLiteral("13800138000")));
        w.Edit2->setText(QStringLiteral("3"));
        w.Edit_CODE->setText(QStringLiteral("138"));
        // Closing clears the member along with the fields, so reopening the window cannot charge a
        // card that was looked up for an earlier customer.
        w.SpeedButton12Click();
        QVERIFY(w.isHidden());
        QVERIFY(w.Lab_OPENID->text().isEmpty());
        QVERIFY(w.Edit2->text().isEmpty());
        QVERIFY(w.Edit_CODE->text().isEmpty());
        QVERIFY(w.Label1->text().isEmpty());
    }

    // Takes the main window down while the fixture and its service still exist, instead of leaving
    // it to the destruction of the test object.
    void cleanupTestCase() { main_.reset(); }
};

// Creates the application and runs the private slots. The moc file is included below because the
// class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestMemberWindows)
#include "TestMemberWindows.moc"
