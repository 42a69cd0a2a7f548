#include "session/TF_login.h"

#include "session/LocalFiles.h"
#include "session/LoginReply.h"
#include "request/exchange/ConnectAhead.h"
#include "request/exchange/Notices.h"
#include "request/exchange/RequestPattern.h"
#include "session/Pictures.h"
#include "platform/ProcessStart.h"
#include "request/RequestCatalogue.h"
#include "platform/SecretStore.h"
#include "session/TF_LOGO.h"
#include "session/WindowDrag.h"
#include "session/tF_dialogbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {
// Holds the account on the first line and the protected password on the second, or no lines when
// the login is not to be remembered.
const QString kLoginFile = QStringLiteral("login.kvx");
const QString kUpdaterName = QStringLiteral("Upgrader");
const QString kKeyboardName = QStringLiteral("keyboard");
// Pixels added below the normal 238 when the debug log is shown, 408 in all.
constexpr int kDebugLogHeight = 170;

QFont pixelFont(int pixels) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    return font;
}

// Changes only the one colour in a copy of the widget's palette, so its other colours stay as they
// were.
void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A flat button with rounded corners and white text, darker while pressed; with the focus it takes
// a slight top-down shade and a darker rim. Drawn here rather than by a style sheet: the first style
// sheet costs the start several milliseconds.
class FlatButton : public QPushButton {
public:
    FlatButton(const QString &text, QColor face, QColor pressed, QWidget *parent)
        : QPushButton(text, parent), face_(face), pressed_(pressed) {
        setFont(pixelFont(15));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor base = isDown() ? pressed_ : face_;
        // The half-pixel inset puts the middle of the one-pixel rim on pixel centres, so the rim
        // is drawn whole inside the widget. Without the focus there is no rim, and the full
        // rectangle is filled instead.
        const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (hasFocus()) {
            const QColor shade = underMouse() ? base : base.darker(104);
            QLinearGradient gradient(face.topLeft(), face.bottomLeft());
            gradient.setColorAt(0, shade.lighter(107));
            gradient.setColorAt(1, shade.lighter(101));
            p.setPen(base.darker(112));
            p.setBrush(gradient);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(base);
        }
        p.drawRoundedRect(hasFocus() ? face : QRectF(rect()), 6, 6);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor face_;
    QColor pressed_;
};
}  // namespace

TF_login::TF_login(tovan::ProgramFolder folder, QWidget *parent)
    : QWidget(parent), folder_(std::move(folder)), endProgram_([] { QApplication::quit(); }) {
    setObjectName(QStringLiteral("TF_login"));
    setWindowTitle(QStringLiteral("支付软件"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(325, 238);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 325, 238);
    tovan::DrawWhenFirstPainted(Image1, [this] {
        Image1->setPixmap(tovan::WindowBackground(QSize(325, 238), QStringLiteral("支付软件")));
    });
    new tovan::WindowDrag(this, {Image1});

    Lab_NAME = new QLabel(this);
    Lab_NAME->setObjectName(QStringLiteral("Lab_NAME"));
    Lab_NAME->setGeometry(190, 8, 124, 20);
    Lab_NAME->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lab_NAME->setFont(pixelFont(12));
    setTextColour(Lab_NAME, Qt::white);

    const auto caption = [this](const QString &text, int y) {
        auto *label = new QLabel(text, this);
        label->setGeometry(30, y, 56, 30);
        label->setFont(pixelFont(14));
        setTextColour(label, QColor(0x1b, 0x2a, 0x3a));
    };
    caption(QStringLiteral("账号"), 50);
    caption(QStringLiteral("密码"), 90);

    CheckBox1 = new QCheckBox(QStringLiteral("记住密码"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(86, 126, 120, 24);
    CheckBox1->setFocusPolicy(Qt::NoFocus);

    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setGeometry(238, 126, 52, 24);
    SpeedButton3->setText(QStringLiteral("键盘"));
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_login::SpeedButton3Click);

    BitBtn1 = new FlatButton(QStringLiteral("登录"), QColor(0x3a, 0x80, 0xd0), QColor(0x1f, 0x5f, 0xa8), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(40, 160, 115, 36);
    BitBtn2 = new FlatButton(QStringLiteral("退出"), QColor(0x8a, 0x99, 0xab), QColor(0x6d, 0x7a, 0x8a), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(170, 160, 115, 36);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_login::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_login::BitBtn2Click);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 206, 230, 20);
    Lab_CNT = new QLabel(this);
    Lab_CNT->setObjectName(QStringLiteral("Lab_CNT"));
    Lab_CNT->setGeometry(256, 206, 50, 20);
    Lab_CNT->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &TF_login::Timer1Timer);

    tovan::ConnectAheadWhileTyping(this, [] { return QStringList{tovan::Settings().ServiceBase}; });
    tovan::Settings().Edition = tovan::ChooseEdition(folder_);
    if (folder_.Has(kUpdaterName)) {
        startRequest(VersionKind, QStringLiteral("正在检查版本更新"));
    }
}

// Called once, by windowShown, when the window is already visible. Until then the field pointers
// and debugLog_ are null, and code that can run earlier has to test for that.
void TF_login::buildTextAreas() {
    mysales = new QLineEdit(this);
    mysales->setObjectName(QStringLiteral("mysales"));
    mysales->setGeometry(86, 50, 204, 30);
    mypassword = new QLineEdit(this);
    mypassword->setObjectName(QStringLiteral("mypassword"));
    mypassword->setEchoMode(QLineEdit::Password);
    mypassword->setGeometry(86, 90, 204, 30);
    for (QLineEdit *edit : {mysales, mypassword}) {
        edit->setFont(pixelFont(15));
        edit->setTextMargins(4, 0, 4, 0);
        // A child added to a visible window stays hidden until it is shown explicitly.
        edit->show();
    }
    connect(mysales, &QLineEdit::returnPressed, this, [this] { mypassword->setFocus(); });
    connect(mypassword, &QLineEdit::returnPressed, this, [this] { BitBtn1->click(); });
    // Tab goes from the fields to the buttons, as the window reads, though the fields are made last.
    setTabOrder(mypassword, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    // The area starts right below the normal window height, so it can be seen only after showEvent
    // has made the window taller.
    Memo2->setGeometry(0, 238, 325, kDebugLogHeight);
    debugLog_ = std::make_shared<tovan::LoginDebugLog>(Memo2);
}

QString TF_login::updaterPath() const {
    return folder_.FilePath(kUpdaterName);
}

// Passes the log on only when it exists and is switched on. The version request leaves from the
// constructor, before the log is made, so it signs with a null log.
tovan::SigningContext TF_login::signingContext() const {
    const tovan::AppSettings &settings = tovan::Settings();
    return tovan::RequestSigning(settings, debugLog_ && debugLog_->Enabled() ? debugLog_.get() : nullptr);
}

void TF_login::startRequest(int kind, const QString &status) {
    const tovan::AppSettings &settings = tovan::Settings();
    tovan::RequestWindow window;
    // A press while the wait display runs does nothing.
    window.busyGuard = [this] { return Timer1->isActive(); };
    window.startWait = [this, status] {
        wait_.Start(status);
        // The first status and count are shown at once; otherwise the labels would stay blank
        // until the first tick, 300 ms later.
        Label1->setText(wait_.Status());
        Lab_CNT->setText(QString::number(wait_.Count()));
        Timer1->start();
    };
    window.stopWait = [this] {
        Timer1->stop();
        wait_.Stop();
        Lab_CNT->clear();
        Label1->clear();
    };
    tovan::WorkerCall call;
    call.kind = kind;
    // Everything the worker needs is copied into its builder before it starts.
    if (kind == VersionKind) {
        // The constructor sends this request before windowShown has called LoadSettings, so the
        // address comes from the deployment settings, which main loads before it creates the
        // window.
        call.build = [context = signingContext(), base = settings.Deploy.DefaultServiceBase(),
                      edition = std::to_string(settings.Edition.Edition)] {
            return tovan::ExchangeRequest::Get(QString::fromStdString(tovan::Getversion(context, base, edition)));
        };
    } else {
        // The builder holds a share of debugLog_, which keeps the log alive for the plain pointer
        // that the signing context may carry. The workstation id is computed during this capture,
        // before the worker starts.
        call.build = [context = signingContext(), debugLog = debugLog_, base = settings.ServiceBase.toStdString(),
                      user = typedUser_.toStdString(), password = typedPassword_.toStdString(),
                      station = workstationId().toStdString()] {
            const std::string url = tovan::Getloginusers(context, base, user, password, "loginhx");
            debugLog->AddLine("URLSTR:" + url);
            // The station is joined on after the log line is written, so that line does not show
            // it. The leading ampersand relies on the URL already having a query.
            return tovan::ExchangeRequest::Get(QString::fromStdString(url + "&CUID=" + station));
        };
    }
    call.replied = [this](int replyKind, const QString &text) { getResponse(replyKind, text); };
    tovan::StartWorker(window, this, std::move(call));
}

// Runs at every show, also when the user logs out and the window returns, so the presence of
// test.kvx is looked up anew each time.
void TF_login::showEvent(QShowEvent *event) {
    debugging_ = folder_.Has(QStringLiteral("test.kvx"));
    // The size is set before the move because centring reads it: on a 1920 by 1080 screen the 325
    // by 238 window goes to x 960 - 162 = 798 and y 540 - 119 = 421.
    setFixedSize(325, debugging_ ? 238 + kDebugLogHeight : 238);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->size().width() / 2 - width() / 2, screen->size().height() / 2 - height() / 2);
    // The guarded pointer turns null when the splash is destroyed, so later shows skip this block.
    if (splash_) {
        splash_->Timer1->stop();
        splash_->close();
    }
    QWidget::showEvent(event);
    // The rest waits for the first event, when the window's map request has gone to the display;
    // its first frame still follows. Laying out the text of the text areas, made at the first show,
    // loads the fonts: several milliseconds.
    QMetaObject::invokeMethod(this, &TF_login::windowShown, Qt::QueuedConnection);
}

// The order matters: the text areas come first because the following steps use them, and the
// settings are loaded before FormActivate. FormActivate is called here because changeEvent skips
// an activation that arrives before the fields exist.
void TF_login::windowShown() {
    if (!mysales)
        buildTextAreas();
    Memo2->setVisible(debugging_);
    debugLog_->SetEnabled(debugging_);
    const bool loaded = tovan::LoadSettings(tovan::Settings(), folder_);
    FormActivate();
    if (!loaded)
        QTimer::singleShot(0, this, [] { tovan::ShowMessageBox(QStringLiteral("配置文件异常！")); });
}

// An empty string means not computed yet. The value is kept until FormActivate clears it; should
// the computation give an empty result, the next call tries again.
const QString &TF_login::workstationId() {
    if (workstationId_.isEmpty())
        workstationId_ = tovan::ComputeWorkstationId();
    return workstationId_;
}

bool TF_login::event(QEvent *event) {
    // Told once the first paint is through and its frame has gone to the screen.
    if (event->type() == QEvent::Paint && !framed_) {
        // The flag is not reset, so showing the window again after a log-out does not repeat the
        // signal.
        framed_ = true;
        QMetaObject::invokeMethod(this, &TF_login::firstFrameDrawn, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void TF_login::changeEvent(QEvent *event) {
    // This event comes both when the window gains and when it loses activation; only the gain
    // counts. The test of mysales covers activations before buildTextAreas has run.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && mysales)
        FormActivate();
    QWidget::changeEvent(event);
}

void TF_login::FormActivate() {
    Lab_NAME->setText(tovan::Settings().Edition.Caption);
    // Asked of the network adapters when the login needs it, not while the window first appears.
    workstationId_.clear();
    // There are three cases: with no login file the fields keep their text, with two or more lines
    // they are filled from it, and with fewer lines or a failed read they are cleared.
    if (folder_.Has(kLoginFile)) {
        const QStringList lines = tovan::ReadLines(folder_.FilePath(kLoginFile)).value_or(QStringList());
        if (lines.size() >= 2) {
            mysales->setText(lines.at(0));
            // Reverses the Protect call in rememberCredentials; the two must change together.
            mypassword->setText(tovan::platform::SecretStore().Unprotect(lines.at(1)));
            CheckBox1->setChecked(true);
        } else {
            mysales->clear();
            mypassword->clear();
            CheckBox1->setChecked(false);
        }
    }
    mysales->setFocus();
}

void TF_login::BitBtn1Click() {
    debugLog_->AddLine(QStringLiteral("1111"));
    // This test has to come before the copies below. The guard in startRequest would also stop a
    // second request, but by then the copies would be overwritten, and the reply under way would
    // be judged and remembered with another account and password.
    if (Timer1->isActive())
        return;
    typedUser_ = mysales->text();
    typedPassword_ = mypassword->text();
    startRequest(LoginKind, QStringLiteral("正在登陆后台"));
}

void TF_login::BitBtn2Click() {
    Timer1->stop();
    endProgram_();
}

void TF_login::SpeedButton3Click() {
    // The keyboard is a help, not a need: a failure to start it is ignored.
    tovan::platform::StartDetached(folder_.FilePath(kKeyboardName), {QString::number(winId())});
}

void TF_login::Timer1Timer() {
    wait_.Tick();
    Label1->setText(wait_.Status());
    Lab_CNT->setText(QString::number(wait_.Count()));
}

// Only login replies are logged: a version reply can belong to a request sent before debugLog_
// existed. An empty version reply is dropped without a message, so a failed check does not get in
// the way of logging in.
void TF_login::getResponse(int kind, const QString &text) {
    if (kind == LoginKind)
        debugLog_->AddLine(QStringLiteral("sWeb:") + tovan::MaskedReplyForLog(text));
    // An empty login reply is as unreadable as any other: the cashier is told, not left waiting.
    if (kind == LoginKind)
        acceptLoginReply(text);
    else if (kind == VersionKind && !text.isEmpty())
        evaluateVersionReply(text);
}

void TF_login::acceptLoginReply(const QString &reply) {
    const tovan::LoginOutcome outcome = tovan::EvaluateLoginReply(reply, typedUser_);
    if (!outcome.session) {
        tovan::ShowNotice(outcome.refusal);
        return;
    }
    debugLog_->AddLine(QStringLiteral("1111"));
    tovan::SessionInfo &session = tovan::Session();
    // This assigns the program-wide session as a whole, so the workstation id must be set after it
    // or it would be overwritten. Both must be in place before loginAccepted is emitted.
    session = *outcome.session;
    session.WorkstationId = workstationId();
    hide();
    rememberCredentials();
    emit loginAccepted(session);
}

// Called only after an accepted login, so a refused one leaves the file unchanged. With the box
// unchecked an empty list is written, and the next FormActivate then clears the fields.
void TF_login::rememberCredentials() {
    QStringList lines;
    if (CheckBox1->isChecked())
        lines << typedUser_ << tovan::platform::SecretStore().Protect(typedPassword_);
    tovan::WriteLines(folder_.FilePath(kLoginFile), lines);
}

void TF_login::evaluateVersionReply(const QString &reply) {
    const tovan::VersionDecision decision = tovan::EvaluateVersionReply(reply, tovan::Settings().Edition.EditionVersion);
    switch (decision.action) {
    case tovan::VersionDecision::Action::Current:
        return;
    case tovan::VersionDecision::Action::Ask:
        // Only the yes button returns 1. The no button and an expired countdown both return 2, and
        // a box that could not be shown or was closed returns 0; in those cases the program
        // carries on with its present version.
        if (tovan::ShowMessageBox(decision.question, 2, tovan::kVersionQuestionSeconds) != 1)
            return;
        break;
    case tovan::VersionDecision::Action::Update:
        break;
    }
    handOverToUpdater();
}

void TF_login::handOverToUpdater() {
    tovan::platform::StartDetached(updaterPath());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovanabc"));
    endProgram_();
}
