/*
 * Brings up a whole till for window tests. Start() runs the counterpart service, writes a program
 * folder that points to it, loads deployment and settings, logs in and keeps copies of the
 * resulting session and settings. Reset() copies these back into the shared Session() and
 * Settings() and installs the observer that records and answers messages. Start() must have
 * succeeded before Reset() is called, as Reset() relies on the service and on those copies. The
 * remaining methods open the real window and work its controls.
 */
#include "tests/support/TillFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "cashier/payment/PaymentJournal.h"
#include "cashier/printing/ReportPrinter.h"
#include "cashier/till/CashierPage.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/Exchange.h"
#include "session/LocalFiles.h"
#include "session/LoginReply.h"

namespace tovan::testing {

namespace {
// Set by the build; the demo files are read from the source tree.
const std::string kSourceDir = TOVAN_SOURCE_DIR;
}

TillFixture::TillFixture() = default;

// The observer captures `this`, so it must not outlive the fixture.
TillFixture::~TillFixture() { SetMessageObserver({}); }

QStringList TillFixture::DefaultSetup() {
    return {QStringLiteral("站点信息=前台1号"), QStringLiteral("显示模式=1"), QStringLiteral("打印格式=0"),
            QStringLiteral("打印机名称="), QStringLiteral("交班模式=0")};
}

QString TillFixture::FolderPath() const { return QDir(home_.path()).filePath(QStringLiteral("program")); }

// Opening for writing truncates, so a file that already exists is emptied.
void TillFixture::Touch(const QString &name) const {
    QFile file(QDir(FolderPath()).filePath(name));
    file.open(QIODevice::WriteOnly);
}

QString TillFixture::Start(const QStringList &setupLines) {
    if (!home_.isValid()) return QStringLiteral("no temporary folder");
    // The secrets and the keyboard's placement of a test run stay in its own folder.
    qputenv("XDG_CONFIG_HOME", QDir(home_.path()).filePath(QStringLiteral("config")).toUtf8());
    service_ = std::make_unique<counterpart::Counterpart>(counterpart::Options{
        kSourceDir + "/demo/deploy.ini", "", kSourceDir + "/demo/counterpart-seed.json", true, {}});
    service_->Start(0);
    QDir(home_.path()).mkpath(QStringLiteral("program"));
    const QString folder = FolderPath();
    // QFile::copy() does not overwrite, so a second Start() on the same fixture would stop here.
    if (!QFile::copy(QString::fromStdString(kSourceDir + "/demo/deploy.ini"), QDir(folder).filePath("deploy.ini")))
        return QStringLiteral("deploy.ini not copied");
    // Asked for only after the service has started, then written to InfoLog.ini so that the
    // program reaches this very service.
    const QString base = QString::fromStdString(service_->BaseUrl());
    if (!WriteLines(QDir(folder).filePath(QStringLiteral("InfoLog.ini")), {QStringLiteral("支付服务地址=%1/Zfmod/").arg(base)}) ||
        !WriteLines(QDir(folder).filePath(QStringLiteral("setup.ini")), setupLines))
        return QStringLiteral("program files not written");
    if (const auto problem = LoadDeployment(Settings(), Folder())) return *problem;
    if (!LoadSettings(Settings(), Folder())) return QStringLiteral("settings not loaded");

    // A real login at the service fills the session.
    const SigningContext context = RequestSigning(Settings());
    const ExchangeResult reply = BlockingExchange().Send(ExchangeRequest::Get(QString::fromStdString(
        Getloginusers(context, Settings().ServiceBase.toStdString(), "1001", "123456", "loginhx"))));
    // Two failures are told apart: the exchange itself failed, or the service answered but gave no
    // session.
    if (!reply.ok) return reply.error;
    const LoginOutcome login = EvaluateLoginReply(reply.Text(), QStringLiteral("1001"));
    if (!login.session) return login.refusal.text;
    // Both copies must be taken before Reset(), which overwrites the shared objects with them.
    loggedIn_ = *login.session;
    loaded_ = Settings();
    Reset();
    return {};
}

void TillFixture::Reset() {
    Session() = loggedIn_;
    Settings() = loaded_;
    // The extension is compared without regard to case, so TKMM.KVX goes as well. The payment
    // journal is matched by the start of its name. setup.ini stays as the last test left it.
    for (const QString &name : QDir(FolderPath()).entryList(QDir::Files))
        if (name.endsWith(QStringLiteral(".kvx"), Qt::CaseInsensitive) || name.startsWith(kPaymentJournalFile))
            QFile::remove(QDir(FolderPath()).filePath(name));
    messages.clear();
    pdfs.clear();
    answer = 2;
    service_->ClearFaults();
    service_->ClearRequests();
    // A message is recorded before its button is clicked, so one that follows from the click is
    // listed after it. With two buttons, 1 picks the first and any other `answer` the second.
    SetMessageObserver([this](const ShownMessage &message) {
        messages << message;
        if (message.buttons == 2)
            (answer == 1 ? message.dialog->spb_1 : message.dialog->spb_2)->click();
        else
            message.dialog->spd->click();
    });
}

std::unique_ptr<TF_MAIN> TillFixture::OpenMainWindow(TF_MAIN::Hooks hooks) {
    auto main = std::make_unique<TF_MAIN>(Folder(), std::move(hooks));
    main->AddPage(new CashierPage(*main));
    main->show();
    main->FormActivate();
    return main;
}

// The cast is unchecked: it holds because OpenMainWindow() adds a CashierPage, and it needs a
// window opened that way.
CashierPage &TillFixture::Till(TF_MAIN &main) { return static_cast<CashierPage &>(*main.Page(QStringLiteral("pl1"))); }

void TillFixture::Pay(TF_MAIN &main, const QString &way, const QString &amount) {
    CashierPage &till = Till(main);
    // The amount has to be in place before a button or Return starts the payment.
    till.Edit1->setText(amount);
    if (way == QStringLiteral("cash")) {
        till.spd_fkfs1->click();
    } else if (way == QStringLiteral("card")) {
        till.spd_fkfs2->click();
    } else {
        // Any way other than "cash", "card" and "wechat" takes the second code.
        till.Edit2->setText(way == QStringLiteral("wechat") ? QStringLiteral("134567890123456780")
                                                            : QStringLiteral("280000000000000010"));
        QTest::keyClick(till.Edit2, Qt::Key_Return);
    }
}

void TillFixture::PrintToPdf(TF_MAIN &main) {
    main.Layouts().SetOutput([this](Report &report, const QString &) {
        // Numbered by the files listed so far: print0.pdf, then print1.pdf. Reset() empties the
        // list, so a later test uses the same names again. The window's output keeps `this`, so
        // the fixture must outlive the window's printing.
        const QString path = QDir(home_.path()).filePath(QStringLiteral("print%1.pdf").arg(pdfs.size()));
        pdfs << path;
        return WriteReportPdf(report, path);
    });
}

QStringList TillFixture::Texts() const {
    QStringList out;
    for (const ShownMessage &m : messages) out << m.text;
    return out;
}

}  // namespace tovan::testing
