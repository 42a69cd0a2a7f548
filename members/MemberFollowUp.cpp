/*
 * Builds the callbacks that settle a journalled member operation whose outcome never became known.
 * The lookup callback turns the entry into a GET of the member list, the judge callback reads the
 * reply as found, not found or ask again, and the found callback prints the receipt and shows the
 * success notice. All three take the kind from the journal entry, so the same finder serves each
 * registered kind.
 */
#include "members/MemberFollowUp.h"

#include "members/MemberOperationFinder.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

namespace {

// A kind listed here also needs a list type in OperationListType; without one its lookup yields no
// request.
constexpr JournalKind kMemberKinds[] = {JournalKind::CardDeduction, JournalKind::Recharge, JournalKind::RechargeVoid,
                                        JournalKind::ManualPoints, JournalKind::BenefitRedemption};

const QString kListedNote = QStringLiteral("会员流水中有此单");
const QString kMissingNote = QStringLiteral("会员流水中没有此单");
const QString kUnreadableNote = QStringLiteral("会员流水无法读取");

bool Tongwan() { return Settings().Edition.Edition == kTongwanEdition; }

// Judging and printing both search through here, so the receipt is made from the same row that
// counted as found.
OperationFinding Find(const JournalEntry &entry, const QString &reply) {
    return FindOperation(entry.kind, reply, ListedNumber(entry), EarliestBooking(entry));
}

}  // namespace

QString PrintMemberReprint(PrintLayouts &layouts, const ReprintValues &values, bool voucherOnDefault) {
    QString error;
    // A text in place of values means there is nothing to print; it goes back unchanged, without
    // the PRINT: prefix that marks printer errors.
    if (const auto *message = std::get_if<QString>(&values)) return *message;
    if (const auto *receipt = std::get_if<PaymentReceiptValues>(&values)) {
        layouts.FillPaymentReceipt(*receipt);
        error = layouts.Print(*layouts.QuickRep1, QStringLiteral("QuickRep1"));
        // The layout is filled again without the reprint mark, because the layouts outlive this
        // call and would otherwise keep the mark.
        PaymentReceiptValues after = *receipt;
        after.reprint = false;
        layouts.FillPaymentReceipt(after);
    } else if (const auto *voucher = std::get_if<BenefitVoucherValues>(&values)) {
        layouts.FillBenefitVoucher(*voucher);
        error = voucherOnDefault ? layouts.PrintOnDefault(*layouts.QuickRep_DH, QStringLiteral("QuickRep_DH"))
                                 : layouts.Print(*layouts.QuickRep_DH, QStringLiteral("QuickRep_DH"));
    } else if (const auto *recharge = std::get_if<RechargeReceiptValues>(&values)) {
        layouts.FillRechargeReceipt(*recharge);
        error = layouts.Print(*layouts.QuickRep_CZ, QStringLiteral("QuickRep_CZ"));
        RechargeReceiptValues after = *recharge;
        after.reprint = false;
        layouts.FillRechargeReceipt(after);
    }
    return error.isEmpty() ? QString() : QStringLiteral("PRINT:") + error;
}

FollowUpFinder MemberOperationFinder(MainContext &host) {
    FollowUpFinder finder;
    finder.lookup = [](const JournalEntry &entry) -> std::optional<ExchangeRequest> {
        // The range ends on the day of asking, so an operation started on the 3rd and asked about
        // on the 4th is searched over both days.
        const auto query = OperationListQuery(entry.kind, entry.started.date(), QDate::currentDate(), Tongwan());
        if (!query) return std::nullopt;
        const SessionInfo &session = Session();
        const AppSettings &settings = Settings();
        const MemberBillContext context{RequestSigning(settings), settings.ServiceBase.toStdString(),
                                        session.companyid.toStdString(), session.shopid.toStdString(),
                                        session.appid_wx.toStdString(), settings.Station.toStdString()};
        return ExchangeRequest::Get(QString::fromStdString(MemberBillUrl(*query, context)));
    };
    finder.judge = [](const JournalEntry &entry, const QString &reply) {
        switch (Find(entry, reply).outcome) {
        case OperationFinding::Outcome::Listed: return FinderAnswer{FinderAnswer::Outcome::Found, kListedNote};
        case OperationFinding::Outcome::Missing: return FinderAnswer{FinderAnswer::Outcome::NotFound, kMissingNote};
        case OperationFinding::Outcome::Unreadable: break;
        }
        // An unreadable reply proves nothing about the operation, so it must not count as missing:
        // the cashier could then repeat one that went through.
        return FinderAnswer{FinderAnswer::Outcome::KeepAsking, kUnreadableNote};
    };
    // Holds host by reference, so the host must outlive the finder.
    finder.found = [&host](const JournalEntry &entry, const QString &reply) {
        // The receipt first: it comes out even while nobody answers the notice.
        if (Session().printmod != QStringLiteral("0")) {
            const ReprintValues values = OperationReprint(entry.kind, Find(entry, reply).record);
            // Points and voids print nothing on their success path either.
            if (!std::holds_alternative<QString>(values)) {
                const QString problem =
                    PrintMemberReprint(host.Layouts(), values, entry.kind == JournalKind::BenefitRedemption);
                if (!problem.isEmpty()) host.Notify(Notice{problem, 1, 0});
            }
        }
        host.Notify(Notice{OperationDoneText(entry.kind, entry), 1, 0});
    };
    return finder;
}

void FollowMemberOperations(PaymentFollowUp &followUp, MainContext &host) {
    for (const JournalKind kind : kMemberKinds) followUp.SetFinder(kind, MemberOperationFinder(host));
}

}  // namespace tovan
