/*
 * Builds the bill lists and statistics a terminal asks for, from the order, refund and member
 * tables. For WeChat, Alipay and other payments, PaymentList calls PaymentRecords, which turns
 * payments and refunds into Record values sorted by time, and then ListReply or StatisticsReply,
 * as the flag parameter says. MemberBill goes its own way because its source tables depend on
 * bill_type: it gathers JSON rows, sorts them and then groups or totals them. Refunds from
 * PaymentRecords and refunded member orders carry negative amounts, so plain sums give net
 * figures. A date that cannot be normalised ends in a FAIL reply before any row is read.
 */
#include "counterpart/OrderLists.h"

#include <algorithm>
#include <cmath>

#include "counterpart/InvoiceService.h"

namespace tovan::counterpart {

namespace {

// "ALL" / "SUCCESS" / "REFUND", or the unmapped "0" / "1" / "2".
void Kinds(const std::string &type, bool &payments, bool &refunds) {
    // Each flag is cleared only by the two values that name the other kind, so at least one stays
    // true. An empty or unknown type lists both.
    payments = type != "REFUND" && type != "2";
    refunds = type != "SUCCESS" && type != "1";
}

// args must hold one value per "?" in where, in the same order. Callers add their own placeholders
// before or after the pair.
struct Filter {
    std::string where;
    std::vector<Value> args;
};

// Company, shops of the quoted list and the date range, on the orders table `o`.
std::optional<Filter> OrderFilter(const std::string &company, const Params &p, const char *timeColumn) {
    const std::string from = NormalizeDate(Get(p, "bill_date1"));
    const std::string to = NormalizeDate(Get(p, "bill_date2"));
    if (from.empty() || to.empty()) return std::nullopt;
    Filter f;
    // The first 8 of the 14 digits are the day, and both end days are included: with an end of
    // 20240106, a row at 20240106235959 still matches. The column name becomes part of the SQL
    // text, so it has to be a constant of this code.
    f.where = "o.companyid = ? AND substr(" + std::string(timeColumn) + ", 1, 8) BETWEEN ? AND ?";
    f.args = {company, from, to};
    const auto shops = ParseShopList(Get(p, "shopid"));
    // Without shops the condition is left out and the whole company is listed. Two shops add "IN
    // (?,?)" and two values to args.
    if (!shops.empty()) {
        f.where += " AND o.shopid IN (";
        for (size_t i = 0; i < shops.size(); ++i) {
            f.where += i ? ",?" : "?";
            f.args.emplace_back(shops[i]);
        }
        f.where += ")";
    }
    return f;
}

// One list line, payment or refund, in fen. A refund has negative total and fee and a discount of
// 0.
struct Record {
    std::string time;       // 14 digits
    std::string bill, transaction, state, device, area, reason;
    std::int64_t discount = 0, total = 0, fee = 0;
};

// The rate is in thousandths, and the result is rounded to the nearest fen with halves away from
// zero: 1250 fen at rate "6" is 7.5 and becomes 8. A text that strtod cannot read counts as rate
// 0.
std::int64_t Fee(std::int64_t amount, const std::string &rate) {
    const double perMille = std::strtod(rate.c_str(), nullptr);
    return static_cast<std::int64_t>(std::llround(static_cast<double>(amount) * perMille / 1000.0));
}

// A refunded order shows twice: as its payment on the day it was paid and as a negative record on
// the day of the refund. valid tells a bad date from a range without records, since both return an
// empty vector.
std::vector<Record> PaymentRecords(Database &db, const std::string &way, const std::string &company, const Params &p,
                                   const std::string &fkid, bool &valid) {
    bool payments = false, refunds = false;
    Kinds(Get(p, "bill_type"), payments, refunds);
    std::vector<Record> records;
    valid = true;
    for (const bool refundRows : {false, true}) {
        if (refundRows ? !refunds : !payments) continue;
        const auto filter = OrderFilter(company, p, refundRows ? "r.time_end" : "o.time_end");
        if (!filter) {
            valid = false;
            return {};
        }
        // Both SELECTs use the aliases at, tid and amount, so one loop can read either result.
        std::string sql = refundRows
                              ? "SELECT r.time_end AS at, r.refund_id AS tid, r.amount_fen AS amount, r.reason, "
                                "o.bill, o.operator, o.device_info, s.rate FROM refunds r JOIN orders o ON o.bill = r.bill "
                              : "SELECT o.time_end AS at, o.transaction_id AS tid, o.total_fen AS amount, o.cash_fen, "
                                "o.state, o.bill, o.operator, o.device_info, s.rate FROM orders o ";
        sql += "JOIN shops s ON s.companyid = o.companyid AND s.shopid = o.shopid WHERE o.way = ? AND " + filter->where;
        // The values follow the placeholders from left to right: way, then the filter's values,
        // then fkid. A condition added in the middle of the SQL needs its value at the same place
        // here.
        std::vector<Value> args = {way};
        args.insert(args.end(), filter->args.begin(), filter->args.end());
        // REFUND stays in because the money did come in first; the separate refund record takes it
        // out of the totals again.
        if (!refundRows) sql += " AND o.state IN ('SUCCESS','REFUND')";
        if (!fkid.empty()) {
            sql += " AND o.fkid = ?";
            args.emplace_back(fkid);
        }
        for (const Row &row : db.Query(sql, args)) {
            Record r;
            r.time = row.at("at");
            r.bill = row.at("bill");
            r.transaction = row.at("tid");
            r.device = row.at("device_info");
            r.area = row.at("operator");
            const std::int64_t amount = Int(row, "amount");
            if (refundRows) {
                r.state = "退款";
                r.total = -amount;
                r.fee = -Fee(amount, row.at("rate"));
                r.reason = row.at("reason");
            } else {
                r.state = row.at("state") == "REFUND" ? "转入退款" : "支付成功";
                r.total = amount;
                r.discount = amount - Int(row, "cash_fen");
                r.fee = Fee(amount, row.at("rate"));
            }
            records.push_back(std::move(r));
        }
    }
    // Fixed-width digit texts sort by time. Stability keeps a payment ahead of a refund made in
    // the same second, because payments were appended first.
    std::stable_sort(records.begin(), records.end(), [](const Record &a, const Record &b) { return a.time < b.time; });
    return records;
}

// Money as the side wants it: fen integers, or yuan texts on the Alipay side.
OrderedJson Money(std::int64_t fen, bool alipay) { return alipay ? OrderedJson(FenToYuanText(fen)) : OrderedJson(fen); }

// cash_fee carries the discount here, not the cash paid. The closing row adds signed amounts and
// counts records: a payment of 1000 and its refund of -1000 give total 0 and "2笔".
std::string ListReply(const std::vector<Record> &records, bool alipay) {
    OrderedJson list = OrderedJson::array();
    std::int64_t discount = 0, total = 0, fee = 0;
    for (const Record &r : records) {
        list.push_back({{"time_end", alipay ? DigitsToDashed(r.time) : r.time},
                        {"out_trade_no", r.bill},
                        {"transaction_id", r.transaction},
                        {"rsta", r.state},
                        {"cash_fee", Money(r.discount, alipay)},
                        {"total_fee", Money(r.total, alipay)},
                        {"sxf", Money(r.fee, alipay)},
                        {"device_info", r.device},
                        {"area", r.area},
                        {"reason", r.reason}});
        discount += r.discount;
        total += r.total;
        fee += r.fee;
    }
    if (!records.empty())
        list.push_back({{"time_end", "总计"},
                        {"out_trade_no", ""},
                        {"transaction_id", ""},
                        {"rsta", std::to_string(records.size()) + "笔"},
                        {"cash_fee", Money(discount, alipay)},
                        {"total_fee", Money(total, alipay)},
                        {"sxf", Money(fee, alipay)},
                        {"device_info", ""},
                        {"area", ""},
                        {"reason", ""}});
    return ReplyText(list);
}

std::string StatisticsReply(const std::vector<Record> &records, bool alipay) {
    struct Day {
        std::int64_t count = 0, discount = 0, total = 0, fee = 0;
    };
    std::map<std::string, Day> days;
    Day all;
    for (const Record &r : records) {
        // Each record goes to its day and to the grand total in one pass; operator[] creates a
        // zeroed Day for a new date. Refunds are counted too, so CNT is the number of records, not
        // of orders.
        for (Day *d : {&days[r.time.substr(0, 8)], &all}) {
            d->count += 1;
            d->discount += r.discount;
            d->total += r.total;
            d->fee += r.fee;
        }
    }
    OrderedJson list = OrderedJson::array();
    auto row = [&](const std::string &time, const Day &d) {
        list.push_back({{"time_end", time},
                        {"CNT", d.count},
                        {"cash_fee", Money(d.discount, alipay)},
                        {"total_fee", Money(d.total, alipay)},
                        {"sxf", Money(d.fee, alipay)}});
    };
    for (const auto &[date, d] : days)
        row(alipay ? date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2) : date, d);
    if (!days.empty()) row("合计", all);
    return ReplyText(list);
}

std::string PaymentList(ServiceContext &c, const std::string &way, const std::string &company, const Params &p,
                        const std::string &fkid) {
    bool valid = true;
    const auto records = PaymentRecords(c.db, way, company, p, fkid, valid);
    if (!valid) return ReplyText(OrderedJson{{"return_code", "FAIL"}, {"return_msg", "日期格式错误"}});
    const bool alipay = way == "ali";
    return Get(p, "flag") == "sjtj" ? StatisticsReply(records, alipay) : ListReply(records, alipay);
}

}  // namespace

std::string WeChatBill(ServiceContext &c, const Params &p) { return PaymentList(c, "wx", Get(p, "sjid"), p, {}); }

std::string AlipayBill(ServiceContext &c, const Params &p) { return PaymentList(c, "ali", Get(p, "sjid"), p, {}); }

std::string OtherPaymentBill(ServiceContext &c, const Params &p) {
    const std::string fkid = Get(p, "fkid");
    // fkid also works as a selector: "fp" and three-character codes starting with "js", such as
    // "js1", go to the invoice functions. These tests must come first, since PaymentList would
    // search for orders with that fkid. An empty fkid lists the other payments of each kind.
    if (fkid == "fp") return InvoiceList(c, p);
    if (fkid.size() == 3 && fkid.rfind("js", 0) == 0) return InvoiceSearch(c, p);
    return PaymentList(c, "fkfs", Get(p, "companyid"), p, fkid);
}

std::string MemberBill(ServiceContext &c, const Params &p) {
    const std::string company = Get(p, "sjid");
    const std::string type = Get(p, "bill_type");
    const std::string from = NormalizeDate(Get(p, "bill_date1"));
    const std::string to = NormalizeDate(Get(p, "bill_date2"));
    if (from.empty() || to.empty()) return ReplyText(OrderedJson{{"return_code", "FAIL"}, {"return_msg", "日期格式错误"}});
    // Bound by each query below in this order, so the company condition must precede the two
    // placeholders that dated adds.
    const std::vector<Value> range = {company, from, to};
    OrderedJson list = OrderedJson::array();
    auto dated = [&](const std::string &column) { return " substr(" + column + ", 1, 8) BETWEEN ? AND ?"; };

    if (type == "0") {
        for (const Row &r : c.db.Query("SELECT o.*, m.cardcode, m.name, m.phone FROM member_orders o JOIN members m ON "
                                       "m.openid = o.openid WHERE o.companyid = ? AND" + dated("o.time_end"),
                                       range))
            list.push_back({{"time_end", r.at("time_end")}, {"out_trade_no", r.at("out_trade_no")}, {"rsta", "消费"},
                            {"cash_fee", Int(r, "discount_fen")}, {"total_fee", Int(r, "total_fen")},
                            {"shopname", r.at("device_info")}, {"cardid", r.at("cardcode")}, {"hyname", r.at("name")},
                            {"phone", r.at("phone")}, {"reason", ""}});
        // A refunded order is listed above under its payment time and here under its refund time
        // with the amount negated. A period can therefore show a refund without its payment.
        for (const Row &r : c.db.Query("SELECT o.*, m.cardcode, m.name, m.phone FROM member_orders o JOIN members m ON "
                                       "m.openid = o.openid WHERE o.refunded = 1 AND o.companyid = ? AND" +
                                           dated("o.refund_time"),
                                       range))
            list.push_back({{"time_end", r.at("refund_time")}, {"out_trade_no", r.at("out_trade_no")}, {"rsta", "退款"},
                            {"cash_fee", 0}, {"total_fee", -Int(r, "total_fen")}, {"shopname", r.at("device_info")},
                            {"cardid", r.at("cardcode")}, {"hyname", r.at("name")}, {"phone", r.at("phone")},
                            {"reason", r.at("reason")}});
    } else if (type == "1") {
        // Points are multiplied by 100 to share the scale of the fen amounts in that column: 5
        // points go out as 500.
        for (const Row &r : c.db.Query("SELECT p.*, m.cardcode, m.name, m.phone FROM points p JOIN members m ON "
                                       "m.openid = p.openid WHERE p.companyid = ? AND" + dated("p.time_end"),
                                       range))
            list.push_back({{"time_end", r.at("time_end")}, {"out_trade_no", r.at("out_trade_no")}, {"rsta", "积分"},
                            {"cash_fee", Int(r, "order_fen")}, {"total_fee", Int(r, "points") * 100},
                            {"shopname", r.at("device_info")}, {"cardid", r.at("cardcode")}, {"hyname", r.at("name")},
                            {"phone", r.at("phone")}});
    } else if (type == "2" || type == "4") {
        // The fee fields hold texts for these two types, which is why numeric is false for them
        // further down.
        for (const Row &r : c.db.Query("SELECT * FROM benefits WHERE companyid = ? AND status = '4' AND" +
                                           dated("redeemed_time"),
                                       range))
            list.push_back({{"time_end", r.at("redeemed_time")}, {"out_trade_no", r.at("change_id")}, {"rsta", "已核销"},
                            {"cash_fee", r.at("prize")}, {"total_fee", r.at("change_id")},
                            {"bill_fee", r.at("change_id")}, {"shopname", r.at("storename")}});
        if (type == "2")
            for (const Row &r : c.db.Query("SELECT o.*, k.names FROM orders o JOIN cards k ON k.code = o.card_code "
                                           "WHERE o.way = 'card' AND o.companyid = ? AND" + dated("o.time_end"),
                                           range))
                list.push_back({{"time_end", r.at("time_end")}, {"out_trade_no", r.at("bill")},
                                {"rsta", r.at("state") == "REFUND" ? "退款" : "消费"}, {"cash_fee", r.at("names")},
                                {"total_fee", FenToYuanText(Int(r, "total_fen"))}, {"bill_fee", r.at("card_code")},
                                {"shopname", r.at("device_info")}});
    } else if (type == "3") {
        for (const Row &r : c.db.Query("SELECT r.*, m.cardcode, m.name, m.phone FROM recharges r JOIN members m ON "
                                       "m.openid = r.openid WHERE r.companyid = ? AND" + dated("r.time_end"),
                                       range))
            list.push_back({{"time_end", r.at("time_end")}, {"out_trade_no", r.at("out_trade_no")},
                            {"rsta", r.at("voided") == "0" ? "0" : "1"}, {"cash_fee", Int(r, "gift_fen")},
                            {"total_fee", Int(r, "total_fen")}, {"bill_fee", Int(r, "total_fen") + Int(r, "gift_fen")},
                            {"shopname", r.at("device_info")}, {"fkfs", r.at("fkfs")}, {"openid", r.at("openid")},
                            {"cardid", r.at("cardcode")}, {"hyname", r.at("name")}, {"phone", r.at("phone")}});
    } else {
        return ReplyText(OrderedJson{{"return_code", "FAIL"}, {"return_msg", "未知的类型:" + type}});
    }
    // Rows of two queries are merged by time here. This has to happen before the totals row is
    // appended, or that row would be sorted among the records.
    std::stable_sort(list.begin(), list.end(), [](const OrderedJson &a, const OrderedJson &b) {
        return a["time_end"].get<std::string>() < b["time_end"].get<std::string>();
    });

    const bool numeric = type != "2" && type != "4";
    auto number = [](const OrderedJson &v) { return v.is_number_integer() ? v.get<std::int64_t>() : 0; };
    if (Get(p, "flag") == "sjtj") {
        struct Day {
            std::int64_t count = 0, cash = 0, total = 0, bill = 0;
        };
        std::map<std::string, Day> days;
        Day all;
        for (const auto &r : list)
            for (Day *d : {&days[r["time_end"].get<std::string>().substr(0, 8)], &all}) {
                d->count += 1;
                // For types 2 and 4 cash counts rows instead of adding amounts: three redeemed
                // benefits on a day give cash_fee 3 and total_fee 0.
                d->cash += numeric ? number(r["cash_fee"]) : 1;
                d->total += numeric ? number(r["total_fee"]) : 0;
                d->bill += r.contains("bill_fee") ? number(r["bill_fee"]) : 0;
            }
        OrderedJson stats = OrderedJson::array();
        auto row = [&](const std::string &time, const Day &d) {
            stats.push_back({{"time_end", time}, {"CNT", d.count}, {"cash_fee", d.cash}, {"total_fee", d.total},
                             {"bill_fee", d.bill}});
        };
        for (const auto &[date, d] : days) row(date, d);
        if (!days.empty()) row("合计", all);
        return ReplyText(stats);
    }
    if (!list.empty() && numeric) {
        std::int64_t cash = 0, total = 0;
        for (const auto &r : list) {
            cash += number(r["cash_fee"]);
            total += number(r["total_fee"]);
        }
        list.push_back({{"time_end", "总计"}, {"out_trade_no", ""}, {"rsta", ""}, {"cash_fee", cash},
                        {"total_fee", total}, {"shopname", ""}});
    }
    return ReplyText(list);
}

}  // namespace tovan::counterpart
