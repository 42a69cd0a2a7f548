/*
 * Shows the figures of a shift, saves the handover and prints its report. Open stores the figures
 * text and runs the dialog; being shown triggers FormActivate, which parses the text and fills the
 * labels by name. Saving writes a journal record first, sends the totals exactly as the labels
 * show them, and records the outcome once the exchange is over. The labels are also the source of
 * the report's header and times, so they must be filled before printing. HandoverFinder covers
 * saves whose outcome stayed unknown: when one turns out to have succeeded, it reprints the report
 * from the figures kept in the record.
 */
#include "orders/handover/TF_JBD.h"

#include <QDateTime>
#include <QPointer>
#include <QShowEvent>

#include <memory>

#include "cashier/Controls.h"
#include "cashier/payment/JournalGate.h"
#include "cashier/payment/PaymentRules.h"
#include "orders/handover/HandoverFollowUp.h"
#include "orders/handover/ShiftReport.h"
#include "request/exchange/RequestPattern.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/tF_dialogbox.h"

using namespace tovan;

namespace {

constexpr int kWidth = 852, kHeight = 523;
// Offsets from the main window's top left corner, used by FormActivate.
constexpr int kBelowMainTop = 98, kRightOfMainLeft = 1;
constexpr int kSavedNoticeSeconds = 3;
constexpr int kRowHeight = 30, kTableTop = 140, kTableLeft = 20;
constexpr int kTableRows = 6;   // WeChat, Alipay, two custom types, the total amounts, the total counts
constexpr int kCaptionWidth = 110, kAmountWidth = 100, kCountWidth = 60;
// One group is 110 + 100 + 60 + 4 = 274 wide, so three of them end at 20 + 3 * 274 = 842, inside
// the window's 852.
constexpr int kGroupWidth = kCaptionWidth + kAmountWidth + kCountWidth + 4;

}  // namespace

// Both layouts are designed up front; which one prints is decided from the settings at each
// printing.
TF_JBD::TF_JBD(Hooks hooks, QWidget *owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      QuickRep1(DesignShiftReport80()), QuickRep58(DesignShiftReport58()), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("TF_JBD"));
    setWindowTitle(kShiftReportTitle);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QStringLiteral("QDialog{background:#f4f7fb;border:1px solid #8aa0b8;}"
                                 " QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;font-size:18px;}"
                                 " #SpeedButton75{background:#27a243;color:white;}"));
    auto *title = Label(this, QStringLiteral("TitleCaption"), kShiftReportTitle, QRect(0, 10, kWidth, 40));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:26px;font-weight:bold;"));
    Label(this, QStringLiteral("JbidCaption"), QStringLiteral("班次"), QRect(20, 60, 40, 30));
    lab_JBID = Label(this, QStringLiteral("lab_JBID"), QString(), QRect(60, 60, 220, 30));
    Label(this, QStringLiteral("Time1Caption"), QStringLiteral("起始时间"), QRect(290, 60, 70, 30));
    Lab_TIM1 = Label(this, QStringLiteral("Lab_TIM1"), QString(), QRect(360, 60, 180, 30));
    Label(this, QStringLiteral("Time2Caption"), QStringLiteral("结束时间"), QRect(550, 60, 70, 30));
    Lab_TIM2 = Label(this, QStringLiteral("Lab_TIM2"), QString(), QRect(620, 60, 180, 30));
    buildTable();
    Lab_Unsettled = Label(this, QStringLiteral("Lab_Unsettled"), QString(), QRect(20, 92, 800, 24));

    // The rest of the window hangs on the table's height: the memo starts at 140 + 6 * 30 + 12 =
    // 332, the buttons at 432, and the progress line ends at 522 of 523. Another table row would
    // need a taller window.
    const int memoTop = kTableTop + kTableRows * kRowHeight + 12;
    Label(this, QStringLiteral("MemoCaption"), QStringLiteral("交班备注:"), QRect(20, memoTop, 100, 30));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(120, memoTop, 700, 90);

    const int buttonsTop = memoTop + 100;
    Panel21 = Panel(this, QStringLiteral("Panel21"), QRect(240, buttonsTop, 160, 50));
    SpeedButton75 = FlatButton(Panel21, QStringLiteral("SpeedButton75"), QStringLiteral("保存交班"));
    SpeedButton75->setGeometry(0, 0, 160, 50);
    Panel1 = Panel(this, QStringLiteral("Panel1"), QRect(450, buttonsTop, 160, 50));
    SpeedButton1 = FlatButton(Panel1, QStringLiteral("SpeedButton1"), QStringLiteral("取消"));
    SpeedButton1->setGeometry(0, 0, 160, 50);
    connect(SpeedButton75, &QToolButton::clicked, this, &TF_JBD::Panel21Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_JBD::Panel1Click);
    LAB_SHOW1 = Label(this, QStringLiteral("LAB_SHOW1"), QString(), QRect(240, buttonsTop + 60, 300, 30));
    Lab_CNT = Label(this, QStringLiteral("Lab_CNT"), QString(), QRect(550, buttonsTop + 60, 60, 30));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Two ticks a second, so the number in Lab_CNT counts half seconds.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TF_JBD::Timer1Timer);
    // The exchange's workBegin signal ends the progress display, through the same slot that
    // stopWait uses.
    connect(&exchange_, &BlockingExchange::workBegin, this, &TF_JBD::IdHTTP1WorkBegin);
}

TF_JBD::~TF_JBD() = default;

QLabel *TF_JBD::cell(const QString &name, int x, int y, int width) {
    QLabel *label = Label(this, name, QString(), QRect(x, y, width, kRowHeight));
    // Registered under its object name, the key by which the fill list of HandoverFigures finds
    // it.
    figureLabels_[name] = label;
    return label;
}

void TF_JBD::buildTable() {
    // Three groups per row: the way's transactions, its refunds and what was received, each a
    // caption, an amount and a count.
    const QString headings[3] = {QString(), QStringLiteral("退款"), QStringLiteral("实收")};
    for (int g = 0; g < 3; ++g) {
        const int x = kTableLeft + g * kGroupWidth;
        Label(this, QStringLiteral("AmountHeading%1").arg(g), headings[g] + QStringLiteral("金额"),
              QRect(x + kCaptionWidth, kTableTop - kRowHeight, kAmountWidth, kRowHeight));
        Label(this, QStringLiteral("CountHeading%1").arg(g), headings[g] + QStringLiteral("笔数"),
              QRect(x + kCaptionWidth + kAmountWidth, kTableTop - kRowHeight, kCountWidth + 20, kRowHeight));
    }
    // Builds one caption, amount and count, and stores the new labels in the caller's pointers
    // through the references. Amount and count go through cell() and can be filled by name; the
    // caption cannot.
    const auto group = [this](int row, int g, QLabel *&caption, const QString &captionName, const QString &text,
                              QLabel *&amount, const QString &amountName, QLabel *&count, const QString &countName) {
        const int x = kTableLeft + g * kGroupWidth, y = kTableTop + row * kRowHeight;
        caption = Label(this, captionName, text, QRect(x, y, kCaptionWidth, kRowHeight));
        amount = cell(amountName, x + kCaptionWidth, y, kAmountWidth);
        count = cell(countName, x + kCaptionWidth + kAmountWidth, y, kCountWidth);
    };
    // These captions keep their fixed text, so local pointers are enough; the dialog owns the
    // labels.
    QLabel *wx[3], *ali[3];
    group(0, 0, wx[0], QStringLiteral("WxCaption"), QStringLiteral("微信"), Lab_WXJE, QStringLiteral("Lab_WXJE"),
          Lab_WXBS, QStringLiteral("Lab_WXBS"));
    group(0, 1, wx[1], QStringLiteral("WxRefundCaption"), QStringLiteral("微信退款"), Lab_WXTKJE,
          QStringLiteral("Lab_WXTKJE"), Lab_WXTKBS, QStringLiteral("Lab_WXTKBS"));
    group(0, 2, wx[2], QStringLiteral("WxReceivedCaption"), QStringLiteral("微信实收"), Lab_WXSSJE,
          QStringLiteral("Lab_WXSSJE"), Lab_WXSSBS, QStringLiteral("Lab_WXSSBS"));
    group(1, 0, ali[0], QStringLiteral("AliCaption"), QStringLiteral("支付宝"), Lab_ZFBJE, QStringLiteral("Lab_ZFBJE"),
          Lab_ZFBBS, QStringLiteral("Lab_ZFBBS"));
    group(1, 1, ali[1], QStringLiteral("AliRefundCaption"), QStringLiteral("支付宝退款"), Lab_ZFBTKJE,
          QStringLiteral("Lab_ZFBTKJE"), Lab_ZFBTKBS, QStringLiteral("Lab_ZFBTKBS"));
    group(1, 2, ali[2], QStringLiteral("AliReceivedCaption"), QStringLiteral("支付宝实收"), Lab_ZFBSSJE,
          QStringLiteral("Lab_ZFBSSJE"), Lab_ZFBSSBS, QStringLiteral("Lab_ZFBSSBS"));
    // The custom rows start without captions, because the names of the types come from the session
    // when the window opens.
    group(2, 0, Lab_ZF1, QStringLiteral("Lab_ZF1"), QString(), Lab_ZFJE1, QStringLiteral("Lab_ZFJE1"), Lab_ZFBS1,
          QStringLiteral("Lab_ZFBS1"));
    group(2, 1, Lab_ZFTK1, QStringLiteral("Lab_ZFTK1"), QString(), Lab_ZFTKJE1, QStringLiteral("Lab_ZFTKJE1"),
          Lab_ZFTKBS1, QStringLiteral("Lab_ZFTKBS1"));
    group(2, 2, Lab_ZFSS1, QStringLiteral("Lab_ZFSS1"), QString(), Lab_ZFSSJE1, QStringLiteral("Lab_ZFSSJE1"),
          Lab_ZFSSBS1, QStringLiteral("Lab_ZFSSBS1"));
    group(3, 0, Lab_ZF2, QStringLiteral("Lab_ZF2"), QString(), Lab_ZFJE2, QStringLiteral("Lab_ZFJE2"), Lab_ZFBS2,
          QStringLiteral("Lab_ZFBS2"));
    group(3, 1, Lab_ZFTK2, QStringLiteral("Lab_ZFTK2"), QString(), Lab_ZFTKJE2, QStringLiteral("Lab_ZFTKJE2"),
          Lab_ZFTKBS2, QStringLiteral("Lab_ZFTKBS2"));
    group(3, 2, Lab_ZFSS2, QStringLiteral("Lab_ZFSS2"), QString(), Lab_ZFSSJE2, QStringLiteral("Lab_ZFSSJE2"),
          Lab_ZFSSBS2, QStringLiteral("Lab_ZFSSBS2"));
    // The totals take two lines, each figure under its own caption.
    const auto totals = [this](int g, const QString &amountCaption, QLabel *&amount, const QString &amountName,
                               const QString &countCaption, QLabel *&count, const QString &countName) {
        // Amounts stand in row 4 at y = 140 + 4 * 30 = 260 and counts one row below at 290, each
        // still in the column of its kind.
        const int x = kTableLeft + g * kGroupWidth, y = kTableTop + 4 * kRowHeight;
        Label(this, amountName + QStringLiteral("Caption"), amountCaption, QRect(x, y, kCaptionWidth, kRowHeight));
        amount = cell(amountName, x + kCaptionWidth, y, kAmountWidth);
        Label(this, countName + QStringLiteral("Caption"), countCaption,
              QRect(x, y + kRowHeight, kCaptionWidth, kRowHeight));
        count = cell(countName, x + kCaptionWidth + kAmountWidth, y + kRowHeight, kCountWidth);
    };
    totals(0, QStringLiteral("总金额"), Lab_ZJE, QStringLiteral("Lab_ZJE"), QStringLiteral("总笔数"), Lab_ZBS,
           QStringLiteral("Lab_ZBS"));
    totals(1, QStringLiteral("总退款金额"), Lab_ZTKJE, QStringLiteral("Lab_ZTKJE"), QStringLiteral("总退款笔数"),
           Lab_ZTKBS, QStringLiteral("Lab_ZTKBS"));
    totals(2, QStringLiteral("总实收金额"), Lab_YXJE, QStringLiteral("Lab_YXJE"), QStringLiteral("总实收笔数"),
           Lab_YXBS, QStringLiteral("Lab_YXBS"));
    // These three were not made by cell(), but the fill list names them too, so they are
    // registered by hand.
    figureLabels_[QStringLiteral("Lab_TIM1")] = Lab_TIM1;
    figureLabels_[QStringLiteral("Lab_TIM2")] = Lab_TIM2;
    figureLabels_[QStringLiteral("lab_JBID")] = lab_JBID;
}

int TF_JBD::notify(const QString &text, int seconds) { return ShowMessageBox(text, 1, seconds, this); }

int TF_JBD::Open(const QString &figuresText) {
    // Must be set before exec(), because showing the dialog runs FormActivate, which reads it. The
    // result is accepted after a successful save and rejected after a cancel.
    figuresText_ = figuresText;
    return exec();
}

void TF_JBD::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

// Filled once per opening: refilling on every return of the focus (after each message) would
// show a refusal again and again.
void TF_JBD::FormActivate() {
    if (QWidget *main = parentWidget()) move(main->x() + kRightOfMainLeft, main->y() + kBelowMainTop);
    raise();
    const QStringList types = HandoverCustomTypes(Session());
    QLabel *const captions[2][3] = {{Lab_ZF1, Lab_ZFTK1, Lab_ZFSS1}, {Lab_ZF2, Lab_ZFTK2, Lab_ZFSS2}};
    QLabel *const figures[2][6] = {{Lab_ZFJE1, Lab_ZFBS1, Lab_ZFTKJE1, Lab_ZFTKBS1, Lab_ZFSSJE1, Lab_ZFSSBS1},
                                   {Lab_ZFJE2, Lab_ZFBS2, Lab_ZFTKJE2, Lab_ZFTKBS2, Lab_ZFSSJE2, Lab_ZFSSBS2}};
    for (int n = 0; n < 2; ++n) {
        // With one custom type the second row is hidden, with none both are. The hidden labels are
        // still filled below.
        const bool shown = n < types.size();
        if (shown) {
            captions[n][0]->setText(types[n]);
            captions[n][1]->setText(types[n] + QStringLiteral("退款"));
            captions[n][2]->setText(types[n] + QStringLiteral("实收"));
        }
        for (QLabel *l : captions[n]) l->setVisible(shown);
        for (QLabel *l : figures[n]) l->setVisible(shown);
    }
    figures_ = ReadHandoverFigures(figuresText_);
    // After a refusal the labels keep their earlier text and the window stays open.
    if (figures_.refusal) {
        notify(*figures_.refusal);
        return;
    }
    // The list may end early at an unreadable figure; the labels after that point are not touched.
    for (const auto &[name, value] : figures_.fill) figureLabels_.at(name)->setText(value);
    showUnsettled();
    update();
}

void TF_JBD::showUnsettled() {
    // The count starts at the beginning of the shift. A start time that does not parse, or a
    // missing hook, gives no count, and the text then says the number is unknown.
    const QDateTime since = QDateTime::fromString(figures_.time1, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const std::optional<int> count =
        hooks_.unsettledPayments && since.isValid() ? hooks_.unsettledPayments(since) : std::nullopt;
    Lab_Unsettled->setText(UnsettledPaymentsText(count));
    // An empty optional does not equal 0, so an unknown count is shown in red like an open one;
    // green needs a confirmed zero.
    Lab_Unsettled->setStyleSheet(count == 0 ? QStringLiteral("color:#27a243;") : QStringLiteral("color:#c0392b;"));
}

// Saves the handover. The callbacks below are handed to SendBlocking: prepare makes the record and
// the request, then failed or replied notes the result, and the outcome is recorded after the call
// returns.
void TF_JBD::Panel21Click() {
    RequestWindow window;
    window.startWait = [this] {
        ticks_ = 0;
        Timer1->start();
    };
    window.stopWait = [this] { IdHTTP1WorkBegin(); };
    window.notify = [this](const Notice &notice) { return ShowMessageBox(notice.text, notice.buttons, notice.seconds, this); };
    window.window = this;
    window.confirm = SpeedButton75;
    // The callbacks capture these locals by reference, so they must not run after this method has
    // returned.
    JournalEntry record;
    bool sent = false;
    // Starts as unknown and stays so when the exchange fails, because the service may have saved
    // the shift without its answer arriving.
    JournalState state = JournalState::Unknown;
    QString note;
    BlockingCall call;
    call.prepare = [&]() -> std::optional<ExchangeRequest> {
        // The totals go as they are shown.
        const QString total = Lab_YXJE->text(), count = Lab_YXBS->text();
        record = HandoverRecord(figuresText_, figures_, total, QStringLiteral("JB") + NextOrderNumber(Settings().Deploy.links),
                                Session().LoginName);
        // The record has to exist before the request leaves, or a save with a lost answer could
        // not be followed up. Without a record nothing is sent.
        if (!RecordBeforeSending(journal_, hooks_.folder, record, this)) return std::nullopt;
        // Set only once the record is made, so that the last line does not record an outcome for a
        // save that was never begun.
        sent = true;
        return SaveHandoverRequest(figures_, Memo1->toPlainText(), total, count, Session(), Settings(),
                                   RequestSigning(Settings()));
    };
    call.failed = [&](const QString &error) {
        note = error;
        notify(error, ErrorNoticeSeconds);
    };
    call.replied = [&](const QString &reply) {
        // State and reply are noted before messages and printing, so neither can change what is
        // recorded.
        state = StateAfterSaveReply(reply);
        note = reply;
        const SaveOutcome outcome = ReadSaveReply(reply);
        if (outcome.kind != SaveOutcome::Kind::Saved) {
            // A refused or unreadable reply leaves the window open with its figures and remark.
            notify(outcome.msg);
            return;
        }
        printReport(false);
        notify(outcome.msg, kSavedNoticeSeconds);
        // Ends the exec() in Open, after the report and the notice.
        accept();
    };
    SendBlocking(window, exchange_, call);
    if (sent) RecordOutcome(journal_, record, state, note, this);
}

// Prints the filled layout; a reprint is marked in its title. Nothing happens when printmod is "0"
// or no print hook was given.
void TF_JBD::printReport(bool reprint) {
    if (Session().printmod == QStringLiteral("0") || !hooks_.print) return;
    // Filled before the printer is set up: the report's length decides the page's.
    const bool narrow = Settings().PrintFormat == QStringLiteral("1");
    narrow ? QuickRep58BeforePrint() : QuickRep1BeforePrint();
    Report &report = narrow ? *QuickRep58 : *QuickRep1;
    if (reprint) report.label(QStringLiteral("QRL_TITLE")).caption = kShiftReportTitle + QStringLiteral("(补单)");
    const QString error = hooks_.print(report);
    // The layout is reused, so the reprint mark must come off or the next first printing would
    // carry it too.
    report.label(QStringLiteral("QRL_TITLE")).caption = kShiftReportTitle;
    // A printing failure is only reported; it does not undo the save.
    if (!error.isEmpty()) notify(QStringLiteral("PRINT:") + error);
}

void TF_JBD::FoundByFollowUp(const JournalEntry &entry) {
    // The report of the saved shift, from the figures it was saved with.
    figuresText_ = entry.detail;
    figures_ = ReadHandoverFigures(figuresText_);
    // The labels are filled even though this dialog may not have been opened, because fillReport
    // takes the header and the times from them.
    for (const auto &[name, value] : figures_.fill) figureLabels_.at(name)->setText(value);
    notify(QStringLiteral("交班成功"), kSavedNoticeSeconds);
    printReport(true);
}

void TF_JBD::Panel1Click() { reject(); }

void TF_JBD::Timer1Timer() {
    ++ticks_;
    // Runs after the increment, so the first tick shows 1 and two dots.
    Lab_CNT->setText(QString::number(ticks_));
    LAB_SHOW1->setText(SaveProgressText(ticks_));
}

// Resets the progress display. It serves both stopWait and the workBegin signal, and a second run
// in the same save changes nothing.
void TF_JBD::IdHTTP1WorkBegin() {
    ticks_ = 0;
    Lab_CNT->clear();
    LAB_SHOW1->clear();
    Timer1->stop();
}

void TF_JBD::fillReport(Report &report, bool narrow) {
    const AppSettings &settings = Settings();
    const SessionInfo &session = Session();
    ShiftReportValues values;
    values.shopName = session.shopname;
    // The header and times come from the labels and the amounts from figures_, so both must belong
    // to the same shift when this runs.
    values.header = lab_JBID->text();
    values.time1 = Lab_TIM1->text();
    values.time2 = Lab_TIM2->text();
    values.printTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    values.figures = figures_;
    values.customTypes = HandoverCustomTypes(session);
    values.cashier = session.LoginName;
    values.station = settings.Station;
    FillShiftReport(report, values, narrow);
}

void TF_JBD::QuickRep1BeforePrint() { fillReport(*QuickRep1, false); }

void TF_JBD::QuickRep58BeforePrint() { fillReport(*QuickRep58, true); }

FollowUpFinder HandoverFinder(TF_JBD::Hooks hooks, QWidget *owner) {
    FollowUpFinder finder;
    // The record is not needed for the question: the lookup asks for the figures of the current
    // session and station, and the judge compares them with the record.
    finder.lookup = [](const JournalEntry &) {
        return std::optional<ExchangeRequest>(HandoverLookup(Session(), Settings(), RequestSigning(Settings())));
    };
    finder.judge = &JudgeHandoverLookup;
    // Copies of the finder share this one pointer and so the same window. QPointer turns null when
    // the owner deletes the window, and the next found record then creates a new one.
    auto window = std::make_shared<QPointer<TF_JBD>>();
    finder.found = [hooks = std::move(hooks), owner, window](const JournalEntry &entry, const QString &) {
        // The window is made with the first found record, so a finder that finds nothing creates
        // none.
        if (!*window) *window = new TF_JBD(hooks, owner);
        (*window)->FoundByFollowUp(entry);
    };
    return finder;
}
