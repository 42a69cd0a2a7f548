#pragma once
// The member page's lists and totals ("vipbill"): the list kind of each type index, the signed
// request with its "&P=" addition, the columns each kind shows and how it fills them, the totals
// table, and what a reprint of a listed row prints.
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "cashier/printing/ReceiptValues.h"
#include "request/Signing.h"

namespace tovan {

inline constexpr int kMemberListColumns = 15;
inline constexpr int kMemberTotalsColumns = 8;
inline constexpr int kRechargeType = 3;

inline const QString kNoMemberListText = QStringLiteral("没有查询数据！");
inline const QString kNoMemberTotalsText = QStringLiteral("没有统计数据！");
inline const QString kReprintNoRowText = QStringLiteral("请选择需要补打的订单！！");
inline const QString kReprintWrongTypeText = QStringLiteral("类型不对,无需补打印");
inline const QString kVoidNoRowText = QStringLiteral("请选择需要作废的订单！！");
inline const QString kVoidAlreadyText = QStringLiteral("该订单已经作废！！");

// What a list type index lists; the boss card list exists in the 桐湾 edition only, where the
// redemptions move to index 4.
enum class MemberListKind { StoredValue, Points, BossCard, Redemption, Recharge };
MemberListKind ListKindOf(int typeIndex, bool tongwanEdition);

// The "vipbill" URL of a list (flag "0") or of the totals (flag "sjtj"). For recharges the site
// information is added as "&P=", percent-encoded, so a station name can never add a parameter.
struct MemberBillQuery {
    QString fromDate, toDate;   // "YYYYMMDD"
    int typeIndex = 0;
    bool totals = false;
};
struct MemberBillContext {
    SigningContext signing;
    std::string serviceBase, companyid, shopid, appid, station;
};
std::string MemberBillUrl(const MemberBillQuery &query, const MemberBillContext &context);

// The column titles and which columns show, for the list and for the totals table.
struct ColumnLayout {
    QStringList titles;
    std::vector<bool> shown;
    std::vector<int> widths;   // 0 for a hidden column
};
ColumnLayout MemberListLayout(MemberListKind kind);
ColumnLayout MemberTotalsLayout(int typeIndex, bool tongwanEdition);
// The widths a change of the list type sets (column, width), before any query retitles the list.
std::vector<std::pair<int, int>> TypeChangeWidths(int typeIndex);

// The rows of a reply; nothing when it is not a JSON array (after what comes before the first
// "[" and a byte-order mark are dropped).
struct MemberRows {
    std::vector<QStringList> rows;
    // Stored value: a record without a card number hides the card, name and phone columns.
    bool cardColumnsHidden = false;
};
std::optional<MemberRows> MemberListRows(const QString &reply, MemberListKind kind);
// Each element of a list reply as JSON text; nothing when the reply is no JSON array.
std::optional<std::vector<QString>> MemberListRecords(const QString &reply);
std::optional<MemberRows> MemberTotalsRows(const QString &reply, int typeIndex, const QString &shopName);

// "YYYYMMDDhhmmss" as "YYYY-MM-DD hh:mm:ss" and "YYYYMMDD" as "YYYY-MM-DD"; anything else
// (a total row) unchanged.
QString DashedTime(const QString &digits);

// What the reprint of the row's record prints, by the type of the last query; or the message.
using ReprintValues = std::variant<QString, PaymentReceiptValues, BenefitVoucherValues, RechargeReceiptValues>;
ReprintValues MemberReprint(int typeIndex, const QString &recordJson);

// The member query window's three lists from an "info_list" reply: consumption, recharges,
// redemptions (a missing array leaves its list empty).
struct MemberRecordLists {
    std::vector<QStringList> consumption, recharges, redemptions;
};
MemberRecordLists MemberRecordRows(const QString &reply);
inline const QStringList kConsumptionTitles = {QStringLiteral("序号"),   QStringLiteral("交易时间"),
                                               QStringLiteral("交易单号"), QStringLiteral("方式"),
                                               QStringLiteral("订单金额"), QStringLiteral("积分"),
                                               QStringLiteral("门店信息")};
inline const QStringList kRechargeTitles = {QStringLiteral("序号"),     QStringLiteral("交易时间"),
                                            QStringLiteral("交易单号"), QStringLiteral("充值金额"),
                                            QStringLiteral("赠送金额"), QStringLiteral("门店信息")};
inline const QStringList kRedemptionTitles = {QStringLiteral("序号"), QStringLiteral("交易时间"),
                                              QStringLiteral("核销券码"), QStringLiteral("核销内容"),
                                              QStringLiteral("门店信息")};

}  // namespace tovan
