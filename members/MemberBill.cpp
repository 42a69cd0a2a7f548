#include "members/MemberBill.h"

#include "request/JsonLimits.h"
#include "request/Money.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/PrepareReply.h"

#include <nlohmann/json.hpp>

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

const QStringList kListTitles = {QStringLiteral("序号"),     QStringLiteral("交易时间"), QStringLiteral("交易单号"),
                                 QStringLiteral("状态"),     QStringLiteral("优惠金额"), QStringLiteral("订单金额"),
                                 QStringLiteral("实收金额"), QStringLiteral("门店信息"), QString(),
                                 QString(),                  QStringLiteral("卡号"),     QStringLiteral("姓名"),
                                 QStringLiteral("手机"),     QStringLiteral("备注"),     QString()};
const QStringList kTotalsTitles = {QStringLiteral("序号"),   QStringLiteral("交易时间"), QStringLiteral("门店"),
                                   QStringLiteral("交易状态"), QStringLiteral("笔数"),   QStringLiteral("优惠金额"),
                                   QStringLiteral("订单金额"), QStringLiteral("实收")};
const QString kTotalRow = QStringLiteral("总计");
const QString kSumRow = QStringLiteral("合计");

QString Text(const Json &object, const char *name) {
    if (!object.is_object()) return {};
    return MemberText(object, name).value_or(QString());
}

// A fen member; one that is no amount counts as 0.
std::int64_t Fen(const Json &object, const char *name) { return ReadFen(Text(object, name).toStdString()).value_or(0); }

QString Yuan(std::int64_t fen) { return QString::fromStdString(ShortestYuan(fen)); }
QString Yuan(const Json &object, const char *name) { return Yuan(Fen(object, name)); }

QString RecordText(const Json &value) {
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Drops what comes before the first "[", and a byte-order mark before it.
std::optional<Json> ParseArray(const QString &reply) {
    QString text = reply;
    const qsizetype open = text.indexOf(QLatin1Char('['));
    if (open > 0) text = text.mid(open);
    text.replace(QStringLiteral("\uFEFF["), QStringLiteral("["));
    Json parsed = ParseOutsideJson<Json>(text.toStdString());
    if (!parsed.is_array()) return std::nullopt;
    return parsed;
}

ColumnLayout Layout(const QStringList &titles, std::vector<int> widths) {
    ColumnLayout layout;
    layout.titles = titles;
    layout.widths = std::move(widths);
    for (const int w : layout.widths) layout.shown.push_back(w > 0);
    return layout;
}

}  // namespace

MemberListKind ListKindOf(int typeIndex, bool tongwanEdition) {
    switch (typeIndex) {
    case 0: return MemberListKind::StoredValue;
    case 1: return MemberListKind::Points;
    case 2: return tongwanEdition ? MemberListKind::BossCard : MemberListKind::Redemption;
    case 3: return MemberListKind::Recharge;
    default: return MemberListKind::Redemption;
    }
}

std::string MemberBillUrl(const MemberBillQuery &q, const MemberBillContext &c) {
    const std::string shops = "'-1'" + std::string(",'") + c.shopid + "'";
    std::string url = GetVipbillUrlstr(c.signing, c.serviceBase, q.fromDate.toStdString(), q.toDate.toStdString(),
                                       std::to_string(q.typeIndex), c.companyid, shops, c.appid,
                                       q.totals ? "sjtj" : "0");
    if (q.typeIndex == kRechargeType && !c.station.empty()) url += "&P=" + PercentEncode(c.station);
    return url;
}

ColumnLayout MemberListLayout(MemberListKind kind) {
    QStringList t = kListTitles;
    const bool coded = kind == MemberListKind::BossCard || kind == MemberListKind::Redemption;
    //                      0   1    2                3   4                5   6   7    8  9  10   11  12   13 14
    std::vector<int> widths{40, 150, coded ? 100 : 155, 40, coded ? 160 : 70, 80, 0, 140, 0, 0, 0, 0, 0, 0, 0};
    switch (kind) {
    case MemberListKind::StoredValue:
        t[4] = QStringLiteral("优惠金额");
        t[5] = QStringLiteral("订单金额");
        t[6] = QStringLiteral("实收金额");
        widths[6] = 80;
        widths[10] = 110;
        widths[11] = 70;
        widths[12] = 100;
        break;
    case MemberListKind::Points:
        t[4] = QStringLiteral("订单金额");
        t[5] = QStringLiteral("订单积分");
        break;
    case MemberListKind::BossCard:
        t[4] = QStringLiteral("会员信息");
        t[5] = QStringLiteral("订单金额");
        t[6] = QStringLiteral("核销编码");
        widths[6] = 130;
        break;
    case MemberListKind::Redemption:
        t[2] = QStringLiteral("扣除");
        t[4] = QStringLiteral("兑换内容");
        t[5] = QStringLiteral("权益编码");
        break;
    case MemberListKind::Recharge:
        t[3] = QStringLiteral("状态");
        t[4] = QStringLiteral("赠送金额");
        t[5] = QStringLiteral("充值金额");
        t[6] = QStringLiteral("订单金额");
        t[8] = QStringLiteral("方式");
        widths[6] = 80;
        widths[8] = 60;
        widths[10] = 110;
        widths[11] = 70;
        widths[12] = 100;
        break;
    }
    return Layout(t, std::move(widths));
}

std::vector<std::pair<int, int>> TypeChangeWidths(int typeIndex) {
    const bool two = typeIndex == 2;
    return {{0, 40}, {1, 160}, {2, two ? 100 : 180}, {3, 60}, {4, two ? 160 : 60}, {5, two ? 100 : 60}, {6, 60}, {7, 160}};
}

ColumnLayout MemberTotalsLayout(int typeIndex, bool tongwanEdition) {
    QStringList t = kTotalsTitles;
    std::vector<int> widths{40, 100, 120, 0, 60, 90, 90, 90};
    switch (typeIndex) {
    case 0: break;
    case 1:
        t[5] = QStringLiteral("订单金额");
        t[6] = QStringLiteral("订单积分");
        widths[7] = 0;
        break;
    case 2:
        if (!tongwanEdition) widths[6] = 0;
        widths[7] = 0;
        break;
    case kRechargeType:
        t[5] = QStringLiteral("充值金额");
        t[6] = QStringLiteral("赠送金额");
        t[7] = QStringLiteral("订单金额");
        break;
    default:
        widths[6] = 0;
        widths[7] = 0;
        break;
    }
    return Layout(t, std::move(widths));
}

QString DashedTime(const QString &d) {
    if (d.contains(kTotalRow) || d.contains(kSumRow)) return d;
    if (d.size() == 14)
        return d.left(4) + QLatin1Char('-') + d.mid(4, 2) + QLatin1Char('-') + d.mid(6, 2) + QLatin1Char(' ') +
               d.mid(8, 2) + QLatin1Char(':') + d.mid(10, 2) + QLatin1Char(':') + d.mid(12, 2);
    if (d.size() == 8) return d.left(4) + QLatin1Char('-') + d.mid(4, 2) + QLatin1Char('-') + d.mid(6, 2);
    return d;
}

std::optional<MemberRows> MemberListRows(const QString &reply, MemberListKind kind) {
    const auto records = ParseArray(reply);
    if (!records) return std::nullopt;
    MemberRows out;
    int number = 0;
    for (const Json &r : *records) {
        QStringList row;
        for (int c = 0; c < kMemberListColumns; ++c) row << QString();
        const QString state = Text(r, "rsta");
        row[0] = QString::number(number++);
        row[1] = DashedTime(Text(r, "time_end"));
        row[2] = Text(r, "out_trade_no");
        row[3] = state;
        row[7] = Text(r, "shopname");
        row[8] = RecordText(r);
        if (state == QStringLiteral("退款")) row[13] = Text(r, "reason");
        switch (kind) {
        case MemberListKind::StoredValue:
            row[4] = Yuan(r, "cash_fee");
            row[5] = Yuan(Fen(r, "cash_fee") + Fen(r, "total_fee"));
            row[6] = Yuan(r, "total_fee");
            row[10] = Text(r, "cardid");
            row[11] = Text(r, "hyname");
            row[12] = Text(r, "phone");
            if (row[10].isEmpty() && !Text(r, "time_end").contains(kTotalRow)) out.cardColumnsHidden = true;
            break;
        case MemberListKind::Points:
            row[4] = Yuan(r, "cash_fee");
            row[5] = Yuan(r, "total_fee");
            break;
        case MemberListKind::BossCard:
            row[4] = Text(r, "cash_fee");
            row[5] = Text(r, "total_fee");
            row[6] = Text(r, "bill_fee");
            break;
        case MemberListKind::Redemption:
            row[4] = Text(r, "cash_fee");
            row[5] = Text(r, "total_fee");
            break;
        case MemberListKind::Recharge:
            row[3] = state == QStringLiteral("1") ? QStringLiteral("作废")
                     : state == QStringLiteral("0") ? QStringLiteral("正常")
                                                    : QString();
            row[4] = Yuan(r, "cash_fee");
            row[5] = Yuan(r, "total_fee");
            row[6] = Yuan(r, "bill_fee");
            row[8] = Text(r, "fkfs");
            row[9] = Text(r, "openid");
            row[10] = Text(r, "cardid");
            row[11] = Text(r, "hyname");
            row[12] = Text(r, "phone");
            row[13].clear();
            row[14] = RecordText(r);
            break;
        }
        out.rows.push_back(row);
    }
    return out;
}

std::optional<MemberRows> MemberTotalsRows(const QString &reply, int typeIndex, const QString &shopName) {
    const auto records = ParseArray(reply);
    if (!records) return std::nullopt;
    MemberRows out;
    int number = 0;
    for (const Json &r : *records) {
        QStringList row;
        for (int c = 0; c < kMemberTotalsColumns; ++c) row << QString();
        row[0] = QString::number(number++);
        row[1] = DashedTime(Text(r, "time_end"));
        row[2] = shopName;
        row[4] = Text(r, "CNT");
        switch (typeIndex) {
        case 0:
            row[5] = Yuan(r, "cash_fee");
            row[6] = Yuan(Fen(r, "cash_fee") + Fen(r, "total_fee"));
            row[7] = Yuan(r, "total_fee");
            break;
        case 1:
        case 2:
            row[5] = Text(r, "cash_fee");
            row[6] = Text(r, "total_fee");
            break;
        case kRechargeType:
            row[5] = Yuan(r, "total_fee");
            row[6] = Yuan(r, "cash_fee");
            row[7] = Yuan(r, "bill_fee");
            break;
        default: row[5] = Text(r, "cash_fee"); break;
        }
        out.rows.push_back(row);
    }
    return out;
}

std::optional<std::vector<QString>> MemberListRecords(const QString &reply) {
    const auto parsed = ParseArray(reply);
    if (!parsed) return std::nullopt;
    std::vector<QString> records;
    for (const Json &r : *parsed) records.push_back(RecordText(r));
    return records;
}

ReprintValues MemberReprint(int typeIndex, const QString &recordJson) {
    const Json r = ParseOutsideJson<Json>(recordJson.toStdString());
    if (!r.is_object() || Text(r, "time_end") == kTotalRow) return kReprintNoRowText;
    switch (typeIndex) {
    case 0: {
        PaymentReceiptValues v;
        v.reprint = true;
        v.tradeTime = Text(r, "time_end");
        v.merchantOrderNumber = v.transactionNumber = Text(r, "out_trade_no");
        v.paymentWay = QStringLiteral("储值卡");
        v.orderAmount = v.merchantReceived = Yuan(r, "total_fee");
        v.merchantDiscount = QStringLiteral("0");
        v.discountCaption = QStringLiteral("姓名卡号:");
        v.discountValue = Text(r, "hyname");
        v.paidCaption = QStringLiteral("手机号:");
        v.paidValue = Text(r, "phone");
        return v;
    }
    case 2:
        return BenefitVoucherValues{Text(r, "total_fee"), Text(r, "cash_fee"), Text(r, "shopname"), Text(r, "time_end"),
                                    {}};
    case kRechargeType: {
        RechargeReceiptValues v;
        v.reprint = true;
        v.tradeTime = Text(r, "time_end");
        v.rechargeOrderNumber = Text(r, "out_trade_no");
        v.phone = Text(r, "phone");
        v.memberName = Text(r, "hyname");
        v.rechargeAmount = Yuan(r, "total_fee");
        v.giftAmount = Yuan(r, "cash_fee");
        v.paymentWay = Text(r, "fkfs");
        return v;
    }
    default: return kReprintWrongTypeText;
    }
}

MemberRecordLists MemberRecordRows(const QString &reply) {
    MemberRecordLists out;
    const Json parsed = ParseOutsideJson<Json>(reply.toStdString());
    if (!parsed.is_object()) return out;
    const auto each = [&parsed](const char *name, std::vector<QStringList> &rows, auto &&fill) {
        const auto list = parsed.find(name);
        if (list == parsed.end() || !list->is_array()) return;
        for (const Json &r : *list) rows.push_back(QStringList{QString::number(rows.size())} + fill(r));
    };
    each("xiaofei", out.consumption, [](const Json &r) {
        return QStringList{Text(r, "create_time"), Text(r, "out_trade_no"),
                           Text(r, "is_balance") == QStringLiteral("0") ? QStringLiteral("微信支付")
                                                                        : QStringLiteral("储值消费"),
                           Text(r, "total_fee"), Text(r, "bonus"), Text(r, "storename")};
    });
    each("chuzhi", out.recharges, [](const Json &r) {
        return QStringList{Text(r, "create_time"), Text(r, "o_transaction_id"), Text(r, "deposit"), Text(r, "gift"),
                           Text(r, "storename")};
    });
    each("carddata", out.redemptions, [](const Json &r) {
        return QStringList{Text(r, "update_time"), Text(r, "code"), Text(r, "award"), Text(r, "storename")};
    });
    return out;
}

}  // namespace tovan
