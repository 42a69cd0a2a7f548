// The main window with a session logged in at the counterpart service: switches, the page
// setups of the session, keypad and focus, busy guard, both progress displays and the
// background request with its dispatch.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "session/AppSettings.h"
#include "counterpart/Counterpart.h"
#include "request/exchange/Exchange.h"
#include "session/LocalFiles.h"
#include "session/LoginReply.h"
#include "cashier/OnlineCheck.h"
#include "request/RequestCatalogue.h"
#include "session/SessionInfo.h"
#include "grid/TExtStringGrid.h"
#include "cashier/TF_MAIN.h"
#include "session/tF_dialogbox.h"

using namespace tovan;

namespace {

const std::string kSourceDir = TOVAN_SOURCE_DIR;

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<counterpart::Counterpart> service;
    SessionInfo loggedIn;
    AppSettings loaded;
    QList<ShownMessage> messages;
    int answer = 2;   // button pressed on two-button questions
    int logoShown = 0;

    QString folderPath() const { return QDir(home.path()).filePath(QStringLiteral("program")); }
    ProgramFolder folder() const { return ProgramFolder(folderPath()); }
    void touch(const QString &name) {
        QFile file(QDir(folderPath()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    std::unique_ptr<TF_MAIN> openWindow() {
        TF_MAIN::Hooks hooks;
        hooks.showLogoHidden = [this] { ++logoShown; };
        auto window = std::make_unique<TF_MAIN>(folder(), hooks);
        window->show();
        window->FormActivate();
        QApplication::setActiveWindow(window.get());
        return window;
    }

    static bool shown(TF_MAIN &w, const char *name) {
        auto *control = w.findChild<QWidget *>(QString::fromLatin1(name));
        return control && !control->isHidden();
    }

    void keepScreenshot(QWidget &window, const QString &name) {
        const QString target = qEnvironmentVariable("TOVAN_SCREENSHOTS");
        if (!target.isEmpty()) window.grab().save(QDir(target).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
        service = std::make_unique<counterpart::Counterpart>(counterpart::Options{
            kSourceDir + "/demo/deploy.ini", "", kSourceDir + "/demo/counterpart-seed.json", true, {}});
        service->Start(0);
        QDir(home.path()).mkpath(QStringLiteral("program"));
        QVERIFY(QFile::copy(QString::fromStdString(kSourceDir + "/demo/deploy.ini"),
                            QDir(folderPath()).filePath(QStringLiteral("deploy.ini"))));
        const QString base = QString::fromStdString(service->BaseUrl());
        QVERIFY(WriteLines(QDir(folderPath()).filePath(QStringLiteral("InfoLog.ini")),
                           {QStringLiteral("支付服务地址=%1/Zfmod/").arg(base)}));
        QVERIFY(WriteLines(QDir(folderPath()).filePath(QStringLiteral("setup.ini")),
                           {QStringLiteral("站点信息=前台1号"), QStringLiteral("显示模式=1"),
                            QStringLiteral("打印格式=0"), QStringLiteral("打印机名称="), QStringLiteral("交班模式=0")}));
        QVERIFY(!LoadDeployment(Settings(), folder()).has_value());
        QVERIFY(LoadSettings(Settings(), folder()));

        // A real login at the counterpart fills the session.
        SigningContext context;
        context.requestKey = Settings().Deploy.keys.requestKey;
        context.tokenKey = Settings().Deploy.keys.tokenKey;
        BlockingExchange exchange;
        const ExchangeResult reply = exchange.Send(ExchangeRequest::Get(QString::fromStdString(
            Getloginusers(context, Settings().ServiceBase.toStdString(), "1001", "123456", "loginhx"))));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        const LoginOutcome login = EvaluateLoginReply(reply.Text(), QStringLiteral("1001"));
        QVERIFY2(login.session.has_value(), qPrintable(login.refusal.text));
        loggedIn = *login.session;
        loaded = Settings();
    }

    void init() {
        Session() = loggedIn;
        Settings() = loaded;
        for (const QString &name : QDir(folderPath()).entryList(QDir::Files))
            if (name.endsWith(QStringLiteral(".kvx"), Qt::CaseInsensitive)) QFile::remove(QDir(folderPath()).filePath(name));
        messages.clear();
        answer = 2;
        logoShown = 0;
        service->ClearFaults();
        SetMessageObserver([this](const ShownMessage &message) {
            messages << message;
            if (message.buttons == 2)
                answer == 1 ? message.dialog->spb_1Click() : message.dialog->spb_2Click();
            else
                message.dialog->spdClick();
        });
    }

    void cleanup() { SetMessageObserver({}); }

    void showsTheLoggedInSession() {
        auto w = openWindow();
        QCOMPARE(w->Lab_userid->text(), QStringLiteral("1001"));
        QCOMPARE(w->Lab_shopname->text(), QStringLiteral("松溪茶餐厅"));
        QCOMPARE(w->Lab_level->text(), QStringLiteral("级别:超级用户"));
        QCOMPARE(w->Label25->text(), QStringLiteral("版本:") + Settings().Edition.EditionVersion);
        QCOMPARE(w->lab_POS->text(), QStringLiteral("前台1号"));
        QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(w->Pages->currentWidget(), w->pl1);
        QCOMPARE(w->pan_print().QuickRep1->label(QStringLiteral("QRL_SHOP")).caption, QStringLiteral("松溪茶餐厅"));
        QCOMPARE(w->pan_print().QuickRep_TK1->label(QStringLiteral("QRL_TKID")).caption, QStringLiteral("1001"));
        QVERIFY(!w->StringGrid1->Columns()[7].Visible());
        QVERIFY(!w->EStringGrid1->Columns()[8].Visible());
        keepScreenshot(*w, QStringLiteral("TF_MAIN-cashier"));
        w->SPD_TJClick();
        QCOMPARE(w->Pages->currentWidget(), w->pl5);
        for (QLabel *highlight : {w->Img_syt2, w->Img_TJ2, w->IMG_QT2}) QVERIFY(highlight->isHidden());
        keepScreenshot(*w, QStringLiteral("TF_MAIN-transactions"));
    }

    void switchesFollowFilesAndSession_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("visible");
        QTest::newRow("no YHT.kvx") << "" << "" << "Pan_YHT" << false;
        QTest::newRow("YHT.kvx") << "YHT.kvx" << "" << "Pan_YHT" << true;
        QTest::newRow("SGJF.kvx") << "sgjf.kvx" << "" << "Pan_SGJF" << true;
        QTest::newRow("no SGJF.kvx") << "" << "" << "Pan_SGJF" << false;
        QTest::newRow("key_wx 1 of the shop") << "" << "" << "Pan_BKZK" << true;
        QTest::newRow("key_wx 0") << "" << "key_wx=0" << "Pan_BKZK" << false;
        QTest::newRow("refund permission 2") << "" << "" << "Panel_TK" << true;
        QTest::newRow("refund permission 1, no TKSJ") << "" << "key_zfb=1" << "Panvip_tk" << false;
        QTest::newRow("refund permission 1, TKSJ") << "TKSJ.KVX" << "key_zfb=1" << "Panel_TK" << true;
        QTest::newRow("shift mode 0") << "" << "" << "Pan_JB" << false;
        QTest::newRow("shift mode 1") << "" << "shift=1" << "Pan_JB" << true;
        QTest::newRow("invoice mode 0") << "" << "" << "Panel_FPBT" << false;
        QTest::newRow("invoice mode 1 bar") << "" << "qr=1" << "Panel_FPBT" << true;
        QTest::newRow("invoice mode 1 buttons") << "" << "qr=1" << "Pane_FP2" << false;
        QTest::newRow("invoice mode 2 buttons") << "" << "qr=2" << "Pane_FP" << true;
        QTest::newRow("standard edition") << "" << "" << "Pan_KPZT" << false;
        QTest::newRow("桐湾 edition") << "" << "edition=49" << "Pan_KPZT" << true;
    }
    void switchesFollowFilesAndSession() {
        QFETCH(QString, file);
        QFETCH(QString, setting);
        QFETCH(QString, control);
        QFETCH(bool, visible);
        if (!file.isEmpty()) touch(file);
        const QString value = setting.section(QLatin1Char('='), 1);
        if (setting.startsWith(QStringLiteral("key_wx"))) Session().key_wx = value;
        if (setting.startsWith(QStringLiteral("key_zfb"))) Session().key_zfb = value;
        if (setting.startsWith(QStringLiteral("shift"))) Settings().ShiftMode = value;
        if (setting.startsWith(QStringLiteral("qr"))) Settings().InvoiceQrMode = value;
        if (setting.startsWith(QStringLiteral("edition"))) Settings().Edition.Edition = value.toInt();
        auto w = openWindow();
        QCOMPARE(shown(*w, control.toLatin1().constData()), visible);
    }

    void invoiceSearchOptionFollowsTheEdition_data() {
        QTest::addColumn<bool>("standardEdition");
        QTest::newRow("V.kvx") << true;
        QTest::newRow("other editions") << false;
    }
    void invoiceSearchOptionFollowsTheEdition() {
        QFETCH(bool, standardEdition);
        if (standardEdition) touch(QStringLiteral("V.kvx"));
        auto w = openWindow();
        QVERIFY(!w->CB_GL->isHidden());
        QCOMPARE(w->CB_GL->isChecked(), !standardEdition);
    }

    void couponGroupAndWindowWidth_data() {
        QTest::addColumn<int>("coupons");
        QTest::addColumn<int>("shown");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("ten") << 10 << 10;
        QTest::newRow("twelve") << 12 << 10;
    }
    void couponGroupAndWindowWidth() {
        QFETCH(int, coupons);
        QFETCH(int, shown);
        QStringList items;
        for (int i = 0; i < coupons; ++i)
            items << QStringLiteral(R"({"couponname":"券%1","goods_id":"CP%1","goods_name":"商品%1","goods_price":"1.00"})")
                         .arg(i);
        Session().goods_info = coupons ? QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']') : QString();
        auto w = openWindow();
        int visibleCoupons = 0;
        for (int i = 0; i < 10; ++i) {
            if (!w->Goods[static_cast<size_t>(i)]->isHidden()) ++visibleCoupons;
            QCOMPARE(!w->gn[static_cast<size_t>(i)]->isHidden(), i < shown);
        }
        QCOMPARE(visibleCoupons, shown);
        QCOMPARE(!w->GroupBox->isHidden(), shown > 0);
        const int left = w->GroupBox->x(), width = w->GroupBox->width();
        QCOMPARE(w->width(), shown ? left + width + 10 : left + width / 2 + 50);
        if (shown) {
            QCOMPARE(w->Goods[9]->text(), QStringLiteral("券9"));
            QCOMPARE(w->Goods[9]->toolTip(), QStringLiteral("CP9"));
            QCOMPARE(w->Goods[9]->y(), 40 + 9 * 60);
            QCOMPARE(w->gn[9]->text(), QStringLiteral("0"));
            QCOMPARE(w->GroupBox->height(), 40 + 10 * 60 + 10);
            QCOMPARE(w->goodsMemo->toPlainText().split(QLatin1Char('\n')).size(), 10);
        }
    }

    void invoiceTypeGroup_data() {
        QTest::addColumn<int>("types");
        QTest::newRow("none") << 0;
        QTest::newRow("the shop's two") << 2;
        QTest::newRow("thirteen") << 13;
    }
    void invoiceTypeGroup() {
        QFETCH(int, types);
        if (types != 2) {
            QStringList items;
            for (int i = 0; i < types; ++i) items << QStringLiteral(R"({"fpname":"类型%1","id":"%1"})").arg(i + 1);
            Session().fp_info = types ? QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']')
                                      : QStringLiteral("[]");
        }
        auto w = openWindow();
        QCOMPARE(!w->Radio_KPLX->isHidden(), types > 0);
        if (types == 0) return;
        QCOMPARE(w->Radio_KPLX->Items().size(), types);
        QCOMPARE(w->Radio_KPLX->ItemIndex(), 0);
        QCOMPARE(w->Radio_KPLX->height(), 10 + types * (types > 12 ? 25 : 35));
        if (types > 12) QCOMPARE(w->Radio_KPLX->y(), 10);
        if (types == 2) QCOMPARE(w->Radio_KPLX->Items().front(), QStringLiteral("增值税普通发票"));
    }

    void paymentTypes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("radio");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstWidth");
        QTest::addColumn<bool>("second");
        QTest::newRow("points mode") << "JF.kvx" << QStringList{"现金", "银行卡"}
                                     << QStringList{"现金", "微信", "支付宝", "积分"} << "积分" << 424 << false;
        QTest::newRow("one custom type") << "xj.kvx" << QStringList{"银行卡"}
                                         << QStringList{"现金", "微信", "支付宝", "银行卡"} << "银行卡" << 424 << false;
        QTest::newRow("the shop's two custom types")
            << "xj.kvx" << QStringList{} << QStringList{"现金", "微信", "支付宝", "现金", "银行卡"} << "现金" << 215
            << true;
    }
    void paymentTypes() {
        QFETCH(QString, file);
        QFETCH(QStringList, types);
        QFETCH(QStringList, radio);
        QFETCH(QString, first);
        QFETCH(int, firstWidth);
        QFETCH(bool, second);
        touch(file);
        if (!types.isEmpty()) Session().PaymentTypes = types;
        auto w = openWindow();
        QCOMPARE(w->Radio_ZF->Items(), radio);
        QCOMPARE(w->spd_fkfs1->text(), first);
        QVERIFY(!w->FKFS1->isHidden());
        QCOMPARE(w->FKFS1->width(), firstWidth);
        QCOMPARE(!w->FKFS2->isHidden(), second);
        // Every activation refills the group and selects its first item again.
        w->Radio_ZF->SetItemIndex(2);
        w->FormActivate();
        QCOMPARE(w->Radio_ZF->ItemIndex(), 0);
    }

    void memberTypes_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("edition");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("kk");
        QTest::newRow("level 0") << "0" << 56 << QStringList{"储值", "积分", "核销"} << false;
        QTest::newRow("level 555") << "555" << 56 << QStringList{"储值", "积分", "核销"} << true;
        QTest::newRow("level 999") << "999" << 56 << QStringList{"储值", "积分", "核销", "充值"} << true;
        QTest::newRow("level 999, 桐湾") << "999" << 49 << QStringList{"储值", "积分", "老总卡", "充值", "核销"} << true;
    }
    void memberTypes() {
        QFETCH(QString, level);
        QFETCH(int, edition);
        QFETCH(QStringList, items);
        QFETCH(bool, kk);
        Session().level = level;
        Settings().Edition.Edition = edition;
        auto w = openWindow();
        QCOMPARE(w->RadioVIP->Items(), items);
        QCOMPARE(w->RadioVIP->ItemIndex(), 0);
        QCOMPARE(w->RadioVIP->Columns(), static_cast<int>(items.size()) == 3 ? 3 : static_cast<int>(items.size()));
        QCOMPARE(!w->Pan_KK->isHidden(), kk);
    }

    void keypadTypesIntoTheFocusedFieldAndKeepsTheFocus() {
        auto w = openWindow();
        w->Edit2->setFocus();
        QCOMPARE(QApplication::focusWidget(), w->Edit2);
        for (int digit : {1, 3, 4}) w->KeypadDigit[static_cast<size_t>(digit)]->click();
        w->KeypadBackspace->click();
        QCOMPARE(w->Edit2->text(), QStringLiteral("13"));
        QVERIFY(w->Edit1->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->Edit2);
        w->Edit1->setFocus();
        w->KeypadDigit[7]->click();
        QCOMPARE(w->Edit1->text(), QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), w->Edit1);
    }

    void decimalPointOnlyOnceInTheAmount() {
        auto w = openWindow();
        w->Edit2->setFocus();
        w->Edit1->setText(QStringLiteral("12"));
        w->KeypadPoint->click();
        w->KeypadPoint->click();
        QCOMPARE(w->Edit1->text(), QStringLiteral("12."));
        QCOMPARE(w->Edit1->cursorPosition(), 3);
        QVERIFY(w->Edit2->text().isEmpty());
    }

    void enterLeadsFromTheAmountsToThePayButton() {
        auto w = openWindow();
        QSignalSpy pay(w->btn_close, &QToolButton::clicked);
        w->Edit1->setFocus();
        w->KeypadEnter->click();
        QCOMPARE(QApplication::focusWidget(), w->Edit2);
        w->EDIT_BKZ->setFocus();
        QTest::keyClick(w->EDIT_BKZ, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->Edit2);
        QCOMPARE(pay.count(), 0);
        QTest::keyClicks(w->Edit2, QStringLiteral("134567890123456780"));
        QTest::keyClick(w->Edit2, Qt::Key_Return);
        QCOMPARE(pay.count(), 1);
        w->KeypadEnter->click();
        QCOMPARE(pay.count(), 2);
    }

    void clearEmptiesEveryField() {
        auto w = openWindow();
        for (QLineEdit *e : {w->Edit1, w->Edit2, w->EDIT_BKZ, w->QueryOrderNumber, w->QueryTransactionNumber})
            e->setText(QStringLiteral("9"));
        w->Edit2->setFocus();
        w->SpeedButton8->click();
        for (QLineEdit *e : {w->Edit1, w->Edit2, w->EDIT_BKZ, w->QueryOrderNumber, w->QueryTransactionNumber})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->Edit1);
    }

    void busyGuardAnswersWithTheNotice() {
        auto w = openWindow();
        w->SPD_TJClick();
        QVERIFY(!w->BusyGuard());
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        w->SpeedButton74Click();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("网络状况不佳，后台正在请求数据，请等待"));
        QCOMPARE(messages[0].seconds, 4);
        QCOMPARE(w->Pages->currentWidget(), w->pl5);
        w->ResetProgress();
        w->SpeedButton74Click();
        QCOMPARE(w->Pages->currentWidget(), w->pl1);
        QCOMPARE(messages.size(), 1);
    }

    void requestProgressTickByTickUntilItsTimeout() {
        auto w = openWindow();
        w->StartRequestProgress();
        QVERIFY(w->Busy());
        QVERIFY(w->Timget->isActive());
        const QStringList first{"正在请求数据.0", "正在请求数据..1", "正在请求数据...2", "正在请求数据....3",
                                "正在请求数据.....4", "正在请求数据......5", "正在请求数据.6"};
        for (const QString &text : first) {
            w->TimgetTimer();
            QCOMPARE(w->TransPanel1->text(), text);
            QVERIFY(!w->TransPanel1->isHidden());
        }
        for (int tick = 7; tick <= 120; ++tick) w->TimgetTimer();
        QCOMPARE(w->TransPanel1->text(), QStringLiteral("正在请求数据.120"));
        QVERIFY(messages.isEmpty());
        w->TimgetTimer();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("数据请求超时，请重新尝试！"));
        QCOMPARE(messages[0].seconds, 0);
        QVERIFY(w->TransPanel1->isHidden());
        QVERIFY(!w->Timget->isActive());
        QVERIFY(!w->Busy());
    }

    void requestProgressHonoursAPageTimeout() {
        auto w = openWindow();
        w->SetRequestTimeout(60);
        w->StartRequestProgress();
        for (int tick = 0; tick <= 60; ++tick) w->TimgetTimer();
        QVERIFY(messages.isEmpty());
        w->TimgetTimer();
        QCOMPARE(messages.size(), 1);
        // Back to the usual time-out for the next request.
        w->StartRequestProgress();
        for (int tick = 0; tick <= 61; ++tick) w->TimgetTimer();
        QCOMPARE(messages.size(), 1);
    }

    void paymentProgressTickByTickUntilItsTimeout() {
        auto w = openWindow();
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        QVERIFY(w->Busy());
        const QStringList dots{"..", "....", "......", "........", ".."};
        const QStringList seconds{"1", "1", "1", "1", "2"};
        for (int i = 0; i < dots.size(); ++i) {
            w->timecntTimer();
            QCOMPARE(w->Label1->text(), QStringLiteral("正在请求付款") + dots[i]);
            QCOMPARE(w->Lab_CNT->text(), seconds[i]);
        }
        for (int tick = 6; tick <= 121; ++tick) w->timecntTimer();
        QCOMPARE(w->Lab_CNT->text(), QStringLiteral("31"));
        QVERIFY(messages.isEmpty());
        w->timecntTimer();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("数据请求应答超时，请查询是否扣款成功！"));
        QCOMPARE(messages[0].seconds, 0);
        QVERIFY(w->Label1->text().isEmpty());
        QVERIFY(w->Lab_CNT->text().isEmpty());
        QVERIFY(!w->timecnt->isActive());
        QVERIFY(!w->Busy());
    }

    void cancellingThePaymentWait_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("yes") << 1 << true;
        QTest::newRow("no (or the 4 s timeout)") << 2 << false;
    }
    void cancellingThePaymentWait() {
        QFETCH(int, button);
        QFETCH(bool, cancelled);
        answer = button;
        auto w = openWindow();
        w->Edit1->setText(QStringLiteral("12"));
        w->Edit2->setText(QStringLiteral("134567890123456780"));
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        w->SpeedButton55Click();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("确定取消支付等待？"));
        QCOMPARE(messages[0].buttons, 2);
        QCOMPARE(messages[0].seconds, 4);
        QCOMPARE(w->Busy(), !cancelled);
        QCOMPARE(w->Edit1->text().isEmpty(), cancelled);
        QCOMPARE(logoShown, 0);
        QVERIFY(w->isVisible());
    }

    void hidingBehindTheLogoWhenNoPaymentWaits() {
        auto w = openWindow();
        w->SpeedButton55Click();
        QVERIFY(messages.isEmpty());
        QCOMPARE(logoShown, 1);
        QVERIFY(!w->isVisible());
    }

    void firstBytesOfAReplyEndBothProgressDisplays() {
        auto w = openWindow();
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        w->StartRequestProgress();
        w->timecntTimer();
        SigningContext context;
        context.requestKey = Settings().Deploy.keys.requestKey;
        context.tokenKey = Settings().Deploy.keys.tokenKey;
        const ExchangeResult reply = w->IdHTTP1().Send(ExchangeRequest::Get(
            QString::fromStdString(Getversion(context, Settings().ServiceBase.toStdString(), "56"))));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QVERIFY(!w->Busy());
        QVERIFY(w->Label1->text().isEmpty());
        QVERIFY(!w->timecnt->isActive());
        QVERIFY(!w->Timget->isActive());
    }

    void paymentTimeoutDropsTheWindowsConnection() {
        service->AddFault({"/Zfmod/zfmod/version.php", counterpart::Fault::Kind::Delay, 1, 20000});
        auto w = openWindow();
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        // While the reply is still awaited, the payment progress runs out.
        QTimer::singleShot(100, w.get(), [&] {
            for (int tick = 0; tick < 122; ++tick) w->timecntTimer();
        });
        SigningContext context;
        context.requestKey = Settings().Deploy.keys.requestKey;
        context.tokenKey = Settings().Deploy.keys.tokenKey;
        const ExchangeResult reply = w->IdHTTP1().Send(ExchangeRequest::Get(
            QString::fromStdString(Getversion(context, Settings().ServiceBase.toStdString(), "56"))));
        QVERIFY(!reply.ok);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("数据请求应答超时，请查询是否扣款成功！"));
        QVERIFY(!w->Busy());
    }

    void statusTimerShowsConnectivityAndTime() {
        auto w = openWindow();
        QVERIFY(w->Timsys->isActive());
        QCOMPARE(w->Timsys->interval(), 10000);
        w->TimsysTimer();
        QCOMPARE(!w->Pan_lv->isHidden(), InternetConnected());
        QCOMPARE(w->Pan_ho->isHidden(), InternetConnected());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                    .match(w->Lab_Time->text())
                    .hasMatch());
        QVERIFY(w->TimGetFrom->isActive());
        QCOMPARE(w->TimGetFrom->interval(), 5000);
    }

    void frontTimerBringsTheProgramBackUnlessTold_data() {
        QTest::addColumn<bool>("markerFile");
        QTest::newRow("without F_NO.kvx") << false;
        QTest::newRow("with F_NO.kvx") << true;
    }
    void frontTimerBringsTheProgramBackUnlessTold() {
        QFETCH(bool, markerFile);
        if (markerFile) touch(QStringLiteral("F_NO.kvx"));
        auto w = openWindow();
        w->showMinimized();
        QVERIFY(w->isMinimized());
        w->TimGetFromTimer();
        QCOMPARE(w->isMinimized(), markerFile);
    }

    void logOutClosesTheWindowThroughItsTimer() {
        auto w = openWindow();
        w->Edit1->setText(QStringLiteral("5"));
        w->Edit2->setText(QStringLiteral("1345"));
        w->EDIT_BKZ->setText(QStringLiteral("1"));
        w->CloseLater();
        QVERIFY(w->Tim_CLOSE->isActive());
        QCOMPARE(w->Tim_CLOSE->interval(), 300);
        w->Tim_CLOSETimer();
        QVERIFY(!w->Tim_CLOSE->isActive());
        QVERIFY(!w->isVisible());
        for (QLineEdit *e : {w->Edit1, w->Edit2, w->EDIT_BKZ}) QVERIFY(e->text().isEmpty());
    }

    void exitEntryOpensTheExitDialog() {
        int opened = 0;
        TF_MAIN w(folder(), TF_MAIN::Hooks{[&] { ++opened; }, {}});
        w.show();
        w.spd_CXDL->click();
        QCOMPARE(opened, 1);
    }

    void draggingTheBarMovesTheWindow() {
        auto w = openWindow();
        w->move(100, 100);
        const QPoint start = w->pos();
        const QPoint grab(300, 20);
        QMouseEvent press(QEvent::MouseButtonPress, grab, w->Pan_TOP->mapToGlobal(grab), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->Pan_TOP, &press);
        const QPoint to = grab + QPoint(40, 25);
        QMouseEvent move(QEvent::MouseMove, to, w->Pan_TOP->mapToGlobal(grab) + QPoint(40, 25), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->Pan_TOP, &move);
        QCOMPARE(w->pos(), start + QPoint(40, 25));
    }

    void backgroundRequestFailingShowsTheError() {
        service->AddFault({"/Zfmod/zfmod/zfmodbill.php", counterpart::Fault::Kind::ResetBeforeBody, 1});
        auto w = openWindow();
        BackgroundRequestParams &params = w->RequestParams();
        params.firstDate = params.lastDate = QStringLiteral("2026-12-18");
        params.orderType = QStringLiteral("0");
        params.shopList = QStringLiteral("88880001");
        w->StartRequestProgress();
        w->TimgetTimer();
        w->StartBackgroundRequest(kWeChatList);
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 60000);
        QVERIFY2(messages[0].text.startsWith(QStringLiteral("网络请求失败，错误信息:")), qPrintable(messages[0].text));
        QVERIFY(messages[0].text.size() > QStringLiteral("网络请求失败，错误信息:").size());
        QCOMPARE(messages[0].seconds, 0);
        QVERIFY(!w->Busy());
        QVERIFY(w->TransPanel1->isHidden());
    }

    void backgroundKindsReachTheServiceAndTheirPage_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("flag");
        QTest::newRow("0 WeChat list") << 0 << "zfmodbill" << "0";
        QTest::newRow("1 payment-type list") << 1 << "fkfsbill" << "0";
        QTest::newRow("2 Alipay list") << 2 << "alipaybill" << "0";
        QTest::newRow("3 WeChat statistics") << 3 << "zfmodbill" << "sjtj";
        QTest::newRow("4 payment-type statistics") << 4 << "fkfsbill" << "sjtj";
        QTest::newRow("5 Alipay statistics") << 5 << "alipaybill" << "sjtj";
        QTest::newRow("6 synchronisation") << 6 << "wxgetpaybill" << "";
        QTest::newRow("7 shift handover") << 7 << "payjbnew" << "";
        QTest::newRow("10 invoice list") << 10 << "fkfsbill" << "1";
        QTest::newRow("11 invoice search") << 11 << "fkfsbill" << "sjtj";
    }
    void backgroundKindsReachTheServiceAndTheirPage() {
        QFETCH(int, kind);
        QFETCH(QString, method);
        QFETCH(QString, flag);
        service->ClearRequests();
        auto w = openWindow();
        QList<QPair<int, QString>> handled;
        w->ReplyDispatch().Register(kind, [&handled, kind](const QString &reply) { handled << qMakePair(kind, reply); });
        BackgroundRequestParams &params = w->RequestParams();
        params.firstDate = QStringLiteral("2026-12-01");
        params.lastDate = QStringLiteral("2026-12-18");
        params.orderType = QStringLiteral("1");
        params.shopList = QStringLiteral("88880001");
        params.paymentTypeId = QStringLiteral("2");
        params.modeFlag = QStringLiteral("sjtj");
        w->StartRequestProgress();
        w->StartBackgroundRequest(kind);
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, 60000);
        QVERIFY(messages.isEmpty());
        QVERIFY(!w->Busy());
        const auto requests = service->Requests();
        QVERIFY(!requests.empty());
        const auto &request = requests.back();
        QCOMPARE(QString::fromStdString(request.method), method);
        QVERIFY(request.signatureValid);
        if (!flag.isEmpty()) QCOMPARE(QString::fromStdString(request.params.at("flag")), flag);
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
