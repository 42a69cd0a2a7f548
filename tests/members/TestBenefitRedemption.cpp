// The benefit redemption window against the counterpart's seeded vouchers over real HTTP: opened
// from the cashier page beside it, a voucher typed on its keyboard, queried with the token,
// redeemed and its voucher printed; a voucher redeemed before is refused (-40) and the window
// closes; the guards, the transport failure and the print switch.
#include "cashier/TF_MAIN.h"
#include "cashier/till/CashierPage.h"
#include "members/BenefitRedemption.h"
#include "members/Tf_YHDHHX.h"
#include "request/Signing.h"
#include "tests/cashier/PrintTestSupport.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TillFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

namespace {

// Upper limit in milliseconds for a reply; a wait ends as soon as the window is no longer busy.
constexpr int kReplyMs = 15000;

}  // namespace

// The tests share one service, one main window and one redemption window. Each voucher has its
// part: QY20261218001 is redeemed by the first test, QY20261218002 by guards(), and QY20261218003
// is already redeemed in the seed, so a new test that redeems should bring its own.
class TestBenefitRedemption : public QObject {
    Q_OBJECT

    TillFixture fixture;
    counterpart::Counterpart *service_ = nullptr;
    std::unique_ptr<TF_MAIN> main_;
    // Empty until the first request to open the window; it turns null by itself if the window is
    // deleted, and the handler in initTestCase would then make a new one.
    QPointer<Tf_YHDHHX> window_;

    QString lastMessage() const { return fixture.messages.isEmpty() ? QString() : fixture.messages.last().text; }
    // Call it after open(), as it dereferences the window. The event loop runs during the wait,
    // which lets the reply arrive; false means the time ran out.
    bool settled() { return QTest::qWaitFor([this] { return !window_->Busy(); }, kReplyMs); }

    // The cashier page's button opens the window (made at the first press and kept).
    Tf_YHDHHX &open() {
        // The signal is handled within the click, so window_ is set by the next line. A disabled
        // button would ignore the click, which is why the first test checks that it is enabled.
        TillFixture::Till(*main_).spd_HX->click();
        return *window_;
    }

    // Types a code on the window's keyboard.
    void type(Tf_YHDHHX &w, const QString &code) {
        // Each character names its button: Q is looked up as Key_Q. A character without a button
        // fails the test with that character as the message.
        for (const QChar c : code) {
            QToolButton *key = w.findChild<QToolButton *>(QStringLiteral("Key_") + c);
            QVERIFY2(key, qPrintable(QString(c)));
            key->click();
        }
    }

    // Reads the service's own table, so a redemption is proved by what was stored and not just by
    // the message shown.
    std::string status(const std::string &voucher) {
        return service_->QueryValue("SELECT status FROM benefits WHERE change_id = '" + voucher + "'");
    }

private slots:
    void initTestCase() {
        // Start() gives an empty text on success; otherwise the comparison prints the reason.
        QCOMPARE(fixture.Start(), QString());
        service_ = &fixture.Service();
        main_ = fixture.OpenMainWindow();
        CashierPage &till = TillFixture::Till(*main_);
        // The test makes this connection itself and keeps the window, so later openings meet
        // whatever state closing left behind.
        connect(&till, &CashierPage::BenefitRedemptionRequested, this, [this] {
            if (!window_) window_ = new Tf_YHDHHX(*main_);
            window_->Open();
        });
    }

    void init() {
        fixture.Reset();
        fixture.PrintToPdf(*main_);
        // Needed before each test because guards() leaves the printer switch at 0.
        Session().printmod = QStringLiteral("1");
        // The member-card pages are the counterpart's too.
        Settings().VipCardBase = QString::fromStdString(service_->BaseUrl()) + QStringLiteral("/wxvipcard/");
    }

    void queriedRedeemedAndPrinted() {
        QVERIFY(TillFixture::Till(*main_).spd_HX->isEnabled());
        Tf_YHDHHX &w = open();
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("会员权益兑换核销"));
        // Not modal: the cashier page stays usable beside it.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(w.focusWidget(), w.Edit_CODE);
        type(w, QStringLiteral("QY2026121800"));
        // A wrong 9 is typed, taken back and replaced by 1, which turns QY2026121800 into
        // QY20261218001.
        type(w, QStringLiteral("9"));
        w.KeyBackspace->click();
        type(w, QStringLiteral("1"));
        QCOMPARE(w.Edit_CODE->text(), QStringLiteral("QY20261218001"));
        tovan::testing::KeepScreenshot(w, QStringLiteral("Tf_YHDHHX-typed"));
        // The keyboard's Enter queries.
        w.KeyEnter->click();
        // Checked before the event loop runs again, while the request just started cannot have
        // finished.
        QVERIFY(w.Busy());
        QCOMPARE(w.LAB_SHOW1->text(), QStringLiteral("正在获取权益信息"));
        QVERIFY(settled());
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(lastMessage()));
        QCOMPARE(w.Lab_QYXX->text(), QStringLiteral("兑换权益:免费招牌奶茶一杯;状态:未核销"));
        QVERIFY(w.Edit_CODE->text().isEmpty());
        // The query moves the code out of the input field and keeps it here; redeeming uses this
        // copy, not the field.
        QCOMPARE(w.VoucherCode(), QStringLiteral("QY20261218001"));
        tovan::testing::KeepScreenshot(w, QStringLiteral("Tf_YHDHHX-queried"));

        const auto requests = service_->Requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].path, std::string("/wxvipcard/exchange/showQrCode"));
        const auto query = nlohmann::json::parse(requests[0].body);
        QCOMPARE(query["changeId"].get<std::string>(), std::string("QY20261218001"));
        // The token is the MD5 of the member account id followed directly by the exchange key. The
        // order counts: swapping the two gives another hash.
        QCOMPARE(query["token"].get<std::string>(),
                 Md5Hex(fixture.LoggedIn().appid_wx.toStdString() + Settings().Deploy.keys.exchangeKey));

        // Despite its name this handler redeems the voucher. The window hides itself only after
        // the service has agreed, so the wait comes first.
        w.btn_closeClick();
        QVERIFY(settled());
        QVERIFY(!w.isVisible());
        QCOMPARE(status("QY20261218001"), std::string("4"));
        QCOMPARE(fixture.messages.size(), 1);
        QCOMPARE(fixture.messages[0].text, QStringLiteral("顾客权益核销完成！！"));
        QCOMPARE(fixture.messages[0].seconds, 2);
        QVERIFY(w.VoucherCode().isEmpty());
        QCOMPARE(fixture.pdfs.size(), 1);
        tovan::testing::KeepPdf(fixture.pdfs[0], QStringLiteral("QuickRep_DH"));
        const QString text = tovan::test::PdfFileText(fixture.pdfs[0]);
        for (const QString &expected : {QStringLiteral("权益核销凭证"), QStringLiteral("QY20261218001"),
                                        QStringLiteral("免费招牌奶茶一杯"), fixture.LoggedIn().shopname})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
        // The redemption is the last request recorded, hence back().
        const auto redeem = nlohmann::json::parse(service_->Requests().back().body);
        QCOMPARE(redeem["username"].get<std::string>(), std::string("0001;1001"));
        QCOMPARE(redeem["method"].get<std::string>(), std::string("qyhx"));
    }

    void redeemedBeforeIsRefused() {
        Tf_YHDHHX &w = open();
        w.Edit_CODE->setText(QStringLiteral("QY20261218003"));
        // Return in the field starts the query just like the Enter key of the window's keyboard.
        QTest::keyClick(w.Edit_CODE, Qt::Key_Return);
        QVERIFY(settled());
        QCOMPARE(w.Lab_QYXX->text(), QStringLiteral("兑换权益:满50减10代金券;状态:已被核销"));
        // Redeem is still offered; the service decides.
        w.btn_close->click();
        QVERIFY(settled());
        QCOMPARE(lastMessage(), QStringLiteral("该权益已经被核销，不能重复核销"));
        QVERIFY(!w.isVisible());
        QVERIFY(w.VoucherCode().isEmpty());
        QVERIFY(fixture.pdfs.isEmpty());
        // Reopened, it starts empty.
        open();
        // open() shows the same object again, so w is still valid and this really tests that the
        // old result was cleared.
        QVERIFY(w.Lab_QYXX->text().isEmpty());
        w.btn_closeClick();
        QCOMPARE(lastMessage(), QStringLiteral("请先查询权益!"));
        w.close();
    }

    void guards() {
        Tf_YHDHHX &w = open();
        w.spd_CXClick();
        QCOMPARE(lastMessage(), QStringLiteral("请先输入凭证码！"));
        w.btn_closeClick();
        QCOMPARE(lastMessage(), QStringLiteral("请先查询权益!"));
        QVERIFY(w.LAB_SHOW1->text().isEmpty());
        // Both refusals above are decided locally, before a request is made.
        QVERIFY(service_->Requests().empty());
        w.Edit_CODE->setText(QStringLiteral("QY20261218002"));
        // One delayed reply of 500 ms keeps the first query running while the second is tried.
        service_->AddFault({"/wxvipcard/exchange/showQrCode", Fault::Kind::Delay, 1, 500});
        w.spd_CXClick();
        // The code is entered again so that the second click is refused for the running query and
        // not for an empty field.
        w.Edit_CODE->setText(QStringLiteral("QY20261218002"));
        w.spd_CXClick();
        QCOMPARE(lastMessage(), QStringLiteral("网络状况不佳，后台正在请求数据，请等待"));
        QVERIFY(settled());
        // The refused click must not have been queued and sent later.
        QCOMPARE(service_->Requests().size(), size_t(1));
        w.KeyClearClick();
        QVERIFY(w.Edit_CODE->text().isEmpty());

        // A failed query keeps the voucher of the query for redeem.
        service_->AddFault({"/wxvipcard/exchange/showQrCode", Fault::Kind::ResetBeforeBody, 1});
        w.Edit_CODE->setText(QStringLiteral("QY20261218002"));
        w.spd_CXClick();
        QVERIFY(settled());
        QVERIFY2(lastMessage().startsWith(QStringLiteral("网络请求失败，错误信息:")), qPrintable(lastMessage()));
        QVERIFY(w.Edit_CODE->text().isEmpty());
        QCOMPARE(w.VoucherCode(), QStringLiteral("QY20261218002"));

        // Without a printer switch the redemption prints nothing.
        Session().printmod = QStringLiteral("0");
        // Redeeming works with the kept code although the query for it failed; the service checks
        // the voucher anyway.
        w.btn_closeClick();
        QVERIFY(settled());
        QCOMPARE(lastMessage(), QStringLiteral("顾客权益核销完成！！"));
        QCOMPARE(status("QY20261218002"), std::string("4"));
        QVERIFY(fixture.pdfs.isEmpty());
    }

    // Query and redemption put different texts before the service's reason. This failure leaves
    // the window open with its code, unlike the refusal of a redeemed voucher; closing is what
    // clears the code.
    void unknownVoucherStaysOpen() {
        Tf_YHDHHX &w = open();
        w.Edit_CODE->setText(QStringLiteral("QY0000"));
        w.spd_CXClick();
        QVERIFY(settled());
        QCOMPARE(lastMessage(), QStringLiteral("查询权益信息出错！！权益凭证不存在"));
        w.btn_closeClick();
        QVERIFY(settled());
        QCOMPARE(lastMessage(), QStringLiteral("获取权益信息出错！！权益凭证不存在"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.VoucherCode(), QStringLiteral("QY0000"));
        w.close();
        QVERIFY(w.VoucherCode().isEmpty());
    }

    void withoutTheMemberAccountNothingIsSent() {
        Tf_YHDHHX &w = open();
        // Cleared after the window has opened, so the id is read when the query is made. The
        // refusal comes at once and needs no wait.
        Session().appid_wx.clear();
        w.Edit_CODE->setText(QStringLiteral("QY20261218002"));
        w.spd_CXClick();
        QCOMPARE(lastMessage(), QStringLiteral("网络请求失败，错误信息:请先配置appid"));
        QVERIFY(!w.Busy());
        QVERIFY(service_->Requests().empty());
        w.close();
    }

    // Takes the main window down while the fixture and the application are still there.
    void cleanupTestCase() { main_.reset(); }
};

QTEST_MAIN(TestBenefitRedemption)
#include "TestBenefitRedemption.moc"
