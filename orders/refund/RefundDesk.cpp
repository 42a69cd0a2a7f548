/*
 * Takes a refund click from the transactions or the member page through a chain of checks, each of
 * which ends the attempt by returning, and opens the refund dialog only when none has. The two
 * chains differ in order and in what they check, so a change to one does not carry over to the
 * other. One lazily made dialog serves both pages and the follow-up, whose finder prints through
 * it without opening it.
 */
#include "orders/refund/RefundDesk.h"

#include "orders/refund/RefundFollowUp.h"
#include "orders/refund/RefundGuards.h"
#include "orders/refund/RefundRoutes.h"
#include "orders/refund/TF_DDTK.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/TF_INPUTBOX.h"

namespace tovan {

namespace {

constexpr int kShortNoticeSeconds = 1;

}  // namespace

RefundDesk::RefundDesk(MainContext &host, QObject *parent) : QObject(parent), host_(host) {}

RefundDesk::~RefundDesk() = default;

// The edition is read at the first call only; a later change of the setting leaves the dialog as
// it is. The main window is its Qt parent and deletes it, so the destructor has nothing to free.
TF_DDTK &RefundDesk::Dialog() {
    if (!dialog_) {
        if (Settings().Edition.Edition == kTongwanEdition)
            dialog_ = new TF_DDTK_twn(host_, &host_.Window());
        else
            dialog_ = new TF_DDTK(host_, &host_.Window());
    }
    return *dialog_;
}

FollowUpFinder RefundDesk::Finder() {
    FollowUpFinder finder;
    // Session and settings are read at each lookup, not when the finder is built. `found` captures
    // this desk, which must therefore outlive the finder.
    finder.lookup = [](const JournalEntry &entry) {
        return std::optional<ExchangeRequest>(
            RefundLookup(entry, Session(), Settings(), RequestSigning(Settings())));
    };
    finder.judge = &JudgeRefundLookup;
    finder.found = [this](const JournalEntry &entry, const QString &) { Dialog().FoundByFollowUp(entry); };
    return finder;
}

int RefundDesk::say(const QString &text, int seconds) { return host_.Notify(Notice{text, 1, seconds}); }

// A folder without a refund password lets the refund pass unasked. Each click gives one try.
bool RefundDesk::passwordAccepted() {
    const std::optional<QString> password = RefundPassword(host_.Folder());
    if (!password) return true;
    if (InputBox(kRefundPasswordPrompt) == *password) return true;
    say(kRefundPasswordWrong);
    return false;
}

std::optional<QString> RefundDesk::cutoff() {
    std::optional<QString> answer;
    host_.BlockingRequest(CutoffCall(answer, [this] { say(kNoReplyData); }), kCutoffTimeoutTicks);
    return answer;
}

bool RefundDesk::refundedReprinted(const SelectedOrder &order, const RefundReceiptValues &reprint) {
    // True means the order needs no refund, whether or not the cashier wanted the reprint, so
    // callers must stop on it.
    if (order.state != kRefundedState) return false;
    // The question waits for the cashier's answer; it never answers itself.
    if (host_.Notify(Notice{kAlreadyRefundedQuestion, 2, 0}) == 1) {
        // One copy, whatever the copies setting; a failed print is not reported.
        PrintLayouts &layouts = host_.Layouts();
        layouts.FillRefundReceipt(reprint);
        layouts.Print(layouts.RefundReceipt());
    }
    return true;
}

void RefundDesk::RefundFromTransactions(const SelectedOrder &order, int paymentTypeIndex) {
    const int permission = RefundPermission(Session().key_zfb);
    const bool pointsFile = host_.Folder().Has(QStringLiteral("JF.kvx"));
    const auto list = static_cast<PaymentList>(paymentTypeIndex);
    if (pointsFile && list == PaymentList::Fourth) {
        say(kPointsListRefused, kShortNoticeSeconds);
        return;
    }
    if (list == PaymentList::Cash) return;
    if (!passwordAccepted()) return;
    // Permission 1 passes only with TKSJ.KVX present, and then under the window check; without
    // that file, or with 0, the refund is refused. 2 or more takes neither branch.
    if (permission == 1 && host_.Folder().Has(QStringLiteral("TKSJ.KVX"))) {
        const std::optional<QString> cut = cutoff();
        if (!cut) return;
        const QString typeName = ListedPaymentTypeName(paymentTypeIndex, pointsFile, Session().PaymentTypes);
        if (refundedReprinted(order, TransactionsReprint(order, typeName))) return;
        if (OutsideRefundWindow(order.tradeTime, *cut)) {
            say(kOutsideRefundWindow);
            return;
        }
    } else if (permission < 2) {
        say(kRefundNotEnabled);
        return;
    }
    if (order.IsEmpty()) {
        say(kNoOrderSelected, kShortNoticeSeconds);
        return;
    }
    TF_DDTK &dialog = Dialog();
    dialog.PrepareForList(order, list == PaymentList::Alipay);
    dialog.exec();
}

void RefundDesk::RefundFromMembers(const SelectedOrder &order, bool bossCardList) {
    if (order.IsEmpty()) {
        say(kNoOrderSelected, kShortNoticeSeconds);
        return;
    }
    // Asked before the password and the window, so a reprint here needs neither.
    if (refundedReprinted(order, MembersReprint(order))) return;
    if (!passwordAccepted()) return;
    if (host_.Folder().Has(QStringLiteral("TKSJ.KVX"))) {
        const std::optional<QString> cut = cutoff();
        if (!cut) return;
        if (OutsideRefundWindow(order.tradeTime, *cut)) {
            say(kOutsideRefundWindow);
            return;
        }
    }
    TF_DDTK &dialog = Dialog();
    const bool bossCard = bossCardList && Settings().Edition.Edition == kTongwanEdition;
    dialog.PrepareForCard(order, bossCard ? kBossCard : kStoredValueCard);
    dialog.exec();
}

}  // namespace tovan
