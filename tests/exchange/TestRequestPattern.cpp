// The one request pattern against the counterpart over real HTTP: the busy guard, the wait
// display around the request, the failure notices of both styles, and the worker's kinds.
#include "counterpart/Counterpart.h"
#include "request/DeploySettings.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/PrepareReply.h"
#include "request/exchange/RequestPattern.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace tovan;
using Fault = tovan::counterpart::Fault;

namespace {
const std::string kSourceDir = TOVAN_SOURCE_DIR;
}  // namespace

// One counterpart serves all the tests, while notices_, steps_ and waiting_ record what a single
// test did to its window. Qt Test calls init() before each test function and each data row, so the
// tests can count notices and requests from zero.
class TestRequestPattern : public QObject {
    Q_OBJECT

    std::unique_ptr<counterpart::Counterpart> service_;
    DeploySettings deploy_;
    QStringList notices_;
    QStringList steps_;   // what the window's display went through
    bool waiting_ = false;

    // Needs service_ started, since the address comes from BaseUrl(). The request is signed with
    // the keys of the same deploy.ini that the counterpart is given in initTestCase().
    QString versionUrl() const {
        SigningContext context{deploy_.keys.requestKey, deploy_.keys.tokenKey, {}, nullptr, {}};
        return QString::fromStdString(Getversion(context, service_->BaseUrl() + "/Zfmod/", "56"));
    }
    // Adds the comparison's result, 1 for a match and 0 otherwise, over the requests logged since
    // init() cleared them.
    int requestsTo(const std::string &path) const {
        int count = 0;
        for (const auto &request : service_->Requests()) count += request.path == path;
        return count;
    }

    // A window whose busy guard is its own wait display, as the windows have it.
    RequestWindow window() {
        // The callbacks capture the test object, not the window, so separate windows from this
        // function share one waiting_ flag. That is why a second window() is refused while the
        // first one's request runs.
        RequestWindow w;
        // Records the bare text, whereas notify below appends "|seconds". The tests tell by this
        // form whether the window's own guard or the request code gave the busy notice.
        w.busyGuard = [this] {
            if (waiting_) notices_ << kBusyNoticeText;
            return waiting_;
        };
        w.startWait = [this] {
            waiting_ = true;
            steps_ << QStringLiteral("start");
        };
        w.stopWait = [this] {
            waiting_ = false;
            steps_ << QStringLiteral("stop");
        };
        // A notice shown for 15 seconds is recorded as "text|15", so one string comparison checks
        // both the wording and the duration.
        w.notify = [this](const Notice &notice) {
            notices_ << QStringLiteral("%1|%2").arg(notice.text).arg(notice.seconds);
            return 0;
        };
        return w;
    }

private slots:
    void initTestCase() {
        deploy_ = LoadDeploySettings(kSourceDir + "/demo/deploy.ini");
        service_ = std::make_unique<counterpart::Counterpart>(counterpart::Options{
            kSourceDir + "/demo/deploy.ini", "", kSourceDir + "/demo/counterpart-seed.json", true, {}});
        service_->Start(0);
    }
    void init() {
        notices_.clear();
        steps_.clear();
        waiting_ = false;
        // A fault that a test did not use up would otherwise hit the next test's request.
        service_->ClearFaults();
        service_->ClearRequests();
    }

    void blockingReplyReachesTheHandlerWithTheDisplayStopped() {
        BlockingExchange exchange;
        QString reply;
        BlockingCall call;
        call.prepare = [this] { return ExchangeRequest::Get(versionUrl()); };
        call.replied = [&](const QString &text) {
            reply = text;
            // Checked inside the handler because the order matters: stopWait must have run before
            // the reply is handed over. A failed QVERIFY here leaves just the lambda, but the test
            // is still marked as failed.
            QVERIFY(!waiting_);
        };
        QVERIFY(SendBlocking(window(), exchange, call));
        QVERIFY(PrepareReply(reply));
        QCOMPARE(steps_, (QStringList{"start", "stop"}));
        QVERIFY(notices_.isEmpty());
    }

    void refusedInputsSendNothing() {
        BlockingExchange exchange;
        bool replied = false;
        BlockingCall call;
        // An empty optional means the input was refused: SendBlocking returns false before the
        // display starts and before anything reaches the service.
        call.prepare = [] { return std::optional<ExchangeRequest>(); };
        call.replied = [&](const QString &) { replied = true; };
        QVERIFY(!SendBlocking(window(), exchange, call));
        QVERIFY(!replied);
        QVERIFY(steps_.isEmpty());
        QVERIFY(service_->Requests().empty());
    }

    void blockingFailureShowsTheErrorForFifteenSecondsUnlessTheWindowTakesIt() {
        // The count of 2 covers both sends of this test, the one without a failed handler and the
        // one with it.
        service_->AddFault({"/Zfmod/zfmod/version.php", Fault::Kind::HttpStatus, 2, 0, 503});
        BlockingExchange exchange;
        BlockingCall call;
        call.prepare = [this] { return ExchangeRequest::Get(versionUrl()); };
        call.replied = [](const QString &) { QFAIL("a failure has no reply"); };
        // True means the request was sent, not that it succeeded; a 503 still returns true.
        QVERIFY(SendBlocking(window(), exchange, call));
        QCOMPARE(notices_, QStringList{QStringLiteral("HTTP/1.1 503 Service Unavailable|15")});
        QString taken;
        // With this handler set, the error goes to it instead of notify, so notices_ stays at the
        // one entry of the first send.
        call.failed = [&](const QString &error) { taken = error; };
        QVERIFY(SendBlocking(window(), exchange, call));
        QCOMPARE(taken, QStringLiteral("HTTP/1.1 503 Service Unavailable"));
        QCOMPARE(notices_.size(), 1);
        QCOMPARE(steps_, (QStringList{"start", "stop", "start", "stop"}));
    }

    void doublePressGivesTheBusyNoticeOnceAndSendsOneRequest() {
        service_->AddFault({"/Zfmod/zfmod/version.php", Fault::Kind::Delay, 1, 200, 500});
        BlockingExchange exchange;
        int replies = 0;
        BlockingCall call;
        call.prepare = [this] { return ExchangeRequest::Get(versionUrl()); };
        call.replied = [&](const QString &) { ++replies; };
        const auto press = [&] { SendBlocking(window(), exchange, call); };
        // The second press arrives while the first request waits in its local event loop.
        QTimer::singleShot(0, this, press);
        // Blocks until the delayed reply is in. The zero timer queued above can fire only once an
        // event loop runs, which is the one inside this call, so its press finds waiting_ already
        // true.
        press();
        QCOMPARE(replies, 1);
        QCOMPARE(notices_, QStringList{kBusyNoticeText});
        QCOMPARE(requestsTo("/Zfmod/zfmod/version.php"), 1);
        press();   // after the reply a new request goes at once
        QCOMPARE(replies, 2);
    }

    void aWindowTakesNoInputWhileItsRequestIsOnTheWire() {
        // The reply is held for 400 ms and the timer below acts at 150 ms, which puts its input
        // well inside the wait.
        service_->AddFault({"/Zfmod/zfmod/version.php", Fault::Kind::Delay, 1, 400, 500});
        QDialog dialog;
        auto *confirm = new QPushButton(QStringLiteral("确定"), &dialog);
        auto *cancel = new QPushButton(QStringLiteral("取消"), &dialog);
        // Both buttons start at the dialog's origin; moving this one keeps them from covering each
        // other.
        cancel->move(0, 40);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        BlockingExchange exchange;
        RequestWindow w = window();
        w.window = &dialog;
        w.confirm = confirm;
        w.busyGuard = nullptr;   // the exchange itself turns a second call away
        int presses = 0, replies = 0, cancels = 0;
        QStringList errors;
        BlockingCall call;
        call.prepare = [this] { return ExchangeRequest::Get(versionUrl()); };
        call.replied = [&](const QString &) { ++replies; };
        call.failed = [&](const QString &error) { errors << error; };
        connect(confirm, &QPushButton::clicked, this, [&] {
            ++presses;
            SendBlocking(w, exchange, call);
        });
        // What a cashier could do to a window under way: cancel (which would cut the request), a
        // second confirm, Escape, closing it.
        connect(cancel, &QPushButton::clicked, this, [&] {
            ++cancels;
            exchange.Abort();
        });
        bool confirmDisabled = false;
        QTimer::singleShot(150, this, [&] {
            // Read here because the button is enabled again by the time the outer click returns.
            confirmDisabled = !confirm->isEnabled();
            QTest::mouseClick(cancel, Qt::LeftButton);
            QTest::mouseClick(confirm, Qt::LeftButton);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.close();
            // Only code can call again: the busy notice in the window's words, nothing sent.
            QVERIFY(!SendBlocking(w, exchange, call));
        });
        // The clicked handler sends the request, so this call returns after the reply and the
        // checks below need no waiting.
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(confirmDisabled);
        QCOMPARE(presses, 1);
        QCOMPARE(cancels, 0);
        QCOMPARE(replies, 1);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // The single entry comes from the direct SendBlocking call, through notify with 0 seconds;
        // the held clicks added none.
        QCOMPARE(notices_, QStringList{QStringLiteral("%1|0").arg(kBusyNoticeText)});
        QVERIFY(dialog.isVisible());
        QCOMPARE(requestsTo("/Zfmod/zfmod/version.php"), 1);
        // Once the reply is in, the window is the cashier's again.
        QVERIFY(confirm->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(cancels, 1);
    }

    void workerReportsItsKindOrAFailure_data() {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("buildFails");
        QTest::newRow("reply") << true << false;
        QTest::newRow("transport failure") << false << false;
        // The service would answer normally in this row, so the failure can come from build alone.
        QTest::newRow("build failure") << true << true;
    }
    void workerReportsItsKindOrAFailure() {
        QFETCH(bool, valid);
        QFETCH(bool, buildFails);
        if (!valid) service_->AddFault({"/Zfmod/zfmod/version.php", Fault::Kind::HttpStatus, 1, 0, 500});
        QObject receiver;
        QList<QPair<int, QString>> replies;
        WorkerCall call;
        call.kind = 1;
        // The URL is made here and captured by value, so build needs nothing from the test object
        // when it runs.
        call.build = [buildFails, url = versionUrl()] {
            if (buildFails) throw std::runtime_error("amount is not a number");
            return ExchangeRequest::Get(url);
        };
        call.replied = [&](int kind, const QString &text) { replies << qMakePair(kind, text); };
        QVERIFY(StartWorker(window(), &receiver, call));
        // StartWorker has returned with the display still on: unlike SendBlocking, it does not
        // wait for the reply.
        QVERIFY(waiting_);
        // A second request while the first runs is turned away.
        QVERIFY(!StartWorker(window(), &receiver, call));
        QCOMPARE(notices_, QStringList{kBusyNoticeText});
        // Runs the event loop so the worker's result can be delivered; the checks below rely on it
        // having been handed over once the display stops.
        QTRY_VERIFY_WITH_TIMEOUT(!waiting_, 10000);
        if (valid && !buildFails) {
            QCOMPARE(replies.size(), 1);
            QCOMPARE(replies[0].first, 1);
            QVERIFY(PrepareReply(replies[0].second));
            return;
        }
        QVERIFY(replies.isEmpty());
        // Entry 0 is the busy notice of the refused second call and entry 1 the failure. An
        // exception thrown in build is reported in the same way as a transport error.
        QCOMPARE(notices_.size(), 2);
        QVERIFY(notices_[1].startsWith(kRequestFailedPrefix));
        QVERIFY(notices_[1].endsWith(QStringLiteral("|0")));
        if (buildFails)
            QVERIFY(notices_[1].contains(QStringLiteral("amount is not a number")));
        else
            QVERIFY(notices_[1].contains(QStringLiteral("Internal Server Error")));
    }

    void workerReplyForAWindowGoneIsDropped() {
        WorkerCall call;
        call.build = [url = versionUrl()] { return ExchangeRequest::Get(url); };
        bool replied = false;
        call.replied = [&](int, const QString &) { replied = true; };
        auto receiver = std::make_unique<QObject>();
        // No callbacks are set, so StartWorker has to manage without a guard, a display or a
        // notifier.
        RequestWindow bare;
        QVERIFY(StartWorker(bare, receiver.get(), call));
        // The receiver goes before the event loop runs again, while the request carries on without
        // it.
        receiver.reset();
        QTRY_COMPARE_WITH_TIMEOUT(service_->Requests().size(), size_t(1), 10000);
        // The request has been logged by now; this gives its reply time to arrive, so that a
        // wrongly delivered one would be seen.
        QTest::qWait(100);
        QVERIFY(!replied);
    }
};

QTEST_MAIN(TestRequestPattern)
#include "TestRequestPattern.moc"
