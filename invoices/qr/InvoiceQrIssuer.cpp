/*
 * Takes one order from the entry checks to a printed QR ticket. IssueInvoiceQr draws the QR
 * picture to a file, builds the registration value, hands it to registered(), and prints only if
 * that accepts. registered() writes a journal record before the request goes out and its outcome
 * afterwards, so an unanswered registration stays traceable. FoundByFollowUp joins the same path
 * at the end: it draws the picture again and prints without registering.
 */
#include "invoices/qr/InvoiceQrIssuer.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "cashier/payment/JournalGate.h"
#include "cashier/payment/PaymentRequests.h"
#include "cashier/payment/PaymentRules.h"
#include "cashier/printing/ReportPrinter.h"
#include "invoices/qr/RegistrationFollowUp.h"
#include "request/LinkCodes.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/tF_dialogbox.h"
#include "session/utilities/QrBitmapWriter.h"

namespace tovan {

InvoiceQrDialog::InvoiceQrDialog(MainContext &host, const QString &name, QWidget *parent)
    : QDialog(parent), host_(host) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("确认开票"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    Lab_CNT = new QLabel(this);
    Lab_CNT->setObjectName(QStringLiteral("Lab_CNT"));
    counter_ = new ProgressCounter(Lab_CNT, exchange_, this);
    // Points at the counter's own timer, not a second one, so stopping either stops the number.
    Timer1 = counter_->Timer();
}

void InvoiceQrDialog::ShowOnTop() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Centres by integer halves: a 460 pixel wide dialog on a 1920 pixel screen goes to x = 960 -
    // 230 = 730. Without a primary screen the dialog keeps its position and is still shown.
    if (screen) move(screen->size().width() / 2 - width() / 2, screen->size().height() / 2 - height() / 2);
    show();
    BringProgramToFront(this);
}

void InvoiceQrDialog::Timer1Timer() { counter_->Tick(); }

int InvoiceQrDialog::message(const QString &text, int seconds) { return host_.Notify(Notice{text, 1, seconds}); }

// The checks on amount, mode and remark come before any file or journal record exists, so those
// refusals leave nothing to undo.
bool InvoiceQrDialog::IssueInvoiceQr(const InvoiceIssue &issue, QToolButton *issueButton, bool counted) {
    if (!InvoiceAmountValid(issue.amount)) {
        message(kInvoiceAmountInvalid);
        return false;
    }
    const AppSettings &settings = Settings();
    // Only the exact text "0" switches the QR ticket off; an empty or different value lets the
    // issue go on.
    if (settings.InvoiceQrMode == QStringLiteral("0")) {
        message(kInvoiceQrOff);
        return false;
    }
    if (!InvoiceRemarkAccepted(issue.remark)) {
        message(kInvoiceRemarkRefused);
        return false;
    }
    const LinkContext context = PaymentLinkContext(settings, Session(), host_.Folder().Path());
    QrBitmapWriter writer;
    const QString picture = QString::fromStdString(InvoiceQrImage(
        context, writer, issue.orderId.toStdString(), issue.amount.toStdString(), issue.kind.toStdString()));
    if (picture.isEmpty()) return false;
    // The picture has already been drawn here, so from this point on every failing exit has to
    // delete its file.
    if (issue.orderId.isEmpty()) {
        QFile::remove(picture);
        message(kInvoiceOrderMissing);
        return false;
    }
    const std::string rsg = InvoiceLinkParam(context, issue.orderId.toStdString(), issue.amount.toStdString(),
                                             issue.remark.toStdString(), issue.kind.toStdString());
    if (rsg.empty()) {
        QFile::remove(picture);
        message(kInvoiceRemarkMisread);
        return false;
    }
    // One registration at a time: a second press would register the order twice.
    issueButton->setEnabled(false);
    if (counted) counter_->Start();
    const bool accepted = registered(issue, rsg);
    // Runs even when `counted` was false, and a second time after `failed` has already stopped the
    // counter.
    counter_->Stop();
    issueButton->setEnabled(true);
    if (!accepted) {
        QFile::remove(picture);
        return false;
    }
    // False here means only that printing failed; the order is registered by then.
    return PrintInvoiceTicket(issue.orderId, issue.amount, picture);
}

// The callbacks share these locals by reference, so they may run only while this method is on the
// stack. `accepted` decides whether a ticket is printed, while `state` is what the journal keeps;
// they come from two separate readings of the reply.
bool InvoiceQrDialog::registered(const InvoiceIssue &issue, const std::string &rsg) {
    const AppSettings &settings = Settings();
    bool accepted = false;
    JournalEntry record;
    bool sent = false;
    JournalState state = JournalState::Unknown;
    QString note;
    BlockingCall call;
    call.prepare = [&]() -> std::optional<ExchangeRequest> {
        record = RegistrationRecord(issue.orderId, issue.amount, issue.kind,
                                    QStringLiteral("FP") + NextOrderNumber(settings.Deploy.links), Session().LoginName);
        // Without a journal record nothing is sent, and `sent` stays false so that no outcome is
        // written for a record that was not stored.
        if (!RecordBeforeSending(journal_, host_.Folder().Path(), record, this)) return std::nullopt;
        sent = true;
        ExchangeRequest request = RegistrationRequest(issue.variant, settings.InvoicePage, settings.ServiceBase, rsg,
                                                      OperatorId(Session(), settings.Station));
        request.redirects = issue.redirects;
        return request;
    };
    // `state` stays Unknown here, because a request without a reply may still have been carried
    // out by the service. That is the state the follow-up resolves.
    call.failed = [&](const QString &error) {
        note = error;
        counter_->Stop();
        message(error, ErrorNoticeSeconds);
        message(kInvoiceNoReply);
    };
    call.replied = [&](const QString &reply) {
        state = StateAfterRegistrationReply(reply);
        note = reply;
        const auto refusal = RegistrationRefusal(reply, issue.variant == RegistrationVariant::NewModePost);
        if (refusal)
            host_.Notify(*refusal);
        else
            accepted = true;
    };
    RequestWindow window;
    window.notify = [this](const Notice &notice) { return host_.Notify(notice); };
    window.window = this;
    SendBlocking(window, exchange_, call);
    if (sent) RecordOutcome(journal_, record, state, note, this);
    return accepted;
}

// Everything is rebuilt from the journal entry, since the picture of the first attempt was deleted
// when that attempt failed. If no picture can be drawn, the cashier still gets the notice but no
// ticket.
void InvoiceQrDialog::FoundByFollowUp(const JournalEntry &entry) {
    const QString amount = RegistrationAmount(entry);
    QrBitmapWriter writer;
    const QString picture = QString::fromStdString(
        InvoiceQrImage(PaymentLinkContext(Settings(), Session(), host_.Folder().Path()), writer,
                       entry.subject.toStdString(), amount.toStdString(), RegistrationKind(entry).toStdString()));
    message(QStringLiteral("发票登记成功(补单)，订单号:") + entry.subject, 1);
    if (!picture.isEmpty()) PrintInvoiceTicket(entry.subject, amount, picture);
}

bool InvoiceQrDialog::PrintInvoiceTicket(const QString &orderId, const QString &amount, const QString &picturePath) {
    const QImage picture(picturePath);
    // The image is in memory by now, so the file can go before printing, and no outcome of the
    // printing leaves it behind.
    QFile::remove(picturePath);
    const AppSettings &settings = Settings();
    PrintLayouts &layouts = host_.Layouts();
    layouts.FillInvoiceSlip(InvoiceSlipValues{
        orderId, amount, picture, InvoiceTicketLines(settings.InvoiceQrDays, settings.InvoiceTip, QDate::currentDate())});
    const QString error = layouts.Print(*layouts.QuickRepEwm, orderId);
    if (!error.isEmpty()) {
        // The registration stands; the dialog stays open so the ticket can be printed again.
        message(kPrintErrorPrefix + error);
        return false;
    }
    return true;
}

}  // namespace tovan
