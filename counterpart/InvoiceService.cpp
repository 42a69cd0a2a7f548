#include "counterpart/InvoiceService.h"

#include "request/LinkCodes.h"
#include "counterpart/PdfWriter.h"
#include "request/JsonLimits.h"
#include "request/SignedRequestDecoder.h"
#include "request/TextCodec.h"

namespace tovan::counterpart {

namespace {

std::string Code(const std::string &code, const std::string &msg) {
    return ReplyText(OrderedJson{{"code", code}, {"msg", msg}});
}

std::string Html(const std::string &title, const std::string &inner) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h2>" + title +
           "</h2>" + inner + "</body></html>";
}

std::string HtmlEscaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        // Each input character is looked at once, so the ampersands of the entities written here
        // are not escaped a second time.
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Tax-free amount and tax of an amount that includes 6 % VAT.
void SplitTax(std::int64_t gross, std::int64_t &net, std::int64_t &tax) {
    // Adding 53, half of 106, makes the integer division round to the nearest fen. For a gross of
    // 100 this is 10053 / 106 = 94, which leaves a tax of 6. Taking the tax as the remainder keeps
    // net plus tax equal to the gross.
    net = (gross * 100 + 53) / 106;
    tax = gross - net;
}

OrderedJson Record(const Row &r, bool search) {
    // An amount that cannot be parsed is shown as zero rather than failing the whole list. In the
    // reply, cash_fee carries the net amount and sxf the tax.
    std::int64_t gross = ParseFen(r.at("amount_fen")).value_or(0), net = 0, tax = 0;
    SplitTax(gross, net, tax);
    OrderedJson record = {{"ddh", r.at("ddh")}, {"time_end", DigitsToDashed(r.at("time_end"))}};
    if (search) record["dpsj"] = r.at("dpsj");
    record["total_fee"] = FenToYuanText(gross);
    record["cash_fee"] = FenToYuanText(net);
    record["sxf"] = FenToYuanText(tax);
    record["fkfs"] = r.at("fkfs");
    record["rsta"] = r.at("rsta");
    record["area"] = r.at("companyid") + "S" + r.at("shopid");
    return record;
}

// Builds a WHERE clause together with its values, or nothing when either date does not normalize.
// The values must stay in the order of the question marks, so a caller may only append conditions
// and values at the end. Comparing the first eight digits of dpsj includes the whole of both
// boundary days.
std::optional<std::pair<std::string, std::vector<Value>>> RangeFilter(const Params &p) {
    const std::string from = NormalizeDate(Get(p, "bill_date1"));
    const std::string to = NormalizeDate(Get(p, "bill_date2"));
    if (from.empty() || to.empty()) return std::nullopt;
    std::string where = "companyid = ? AND substr(dpsj, 1, 8) BETWEEN ? AND ?";
    std::vector<Value> args = {Get(p, "companyid"), from, to};
    const auto shops = ParseShopList(Get(p, "shopid"));
    // With no shops given, the clause covers the entire company; otherwise one placeholder is
    // written for each value added.
    if (!shops.empty()) {
        where += " AND shopid IN (";
        for (size_t i = 0; i < shops.size(); ++i) {
            where += i ? ",?" : "?";
            args.emplace_back(shops[i]);
        }
        where += ")";
    }
    return std::make_pair(where, args);
}

}  // namespace

std::optional<InvoiceLink> InvoiceService::DecodeLink(const std::string &rsg) {
    const auto plain = LinkUnscramble(rsg, context_.deploy.links);
    if (!plain) return std::nullopt;
    InvoiceLink link;
    std::string company;
    std::string *current = nullptr;
    size_t start = 0;
    // Split at "&k=" of the known keys only, so a remark may hold any other text.
    while (start <= plain->size()) {
        size_t end = start;
        for (;;) {
            end = plain->find('&', end);
            if (end == std::string::npos || (end + 2 < plain->size() && (*plain)[end + 2] == '=' &&
                                              std::string("stbmrfn").find((*plain)[end + 1]) != std::string::npos))
                break;
            ++end;
        }
        const std::string piece = plain->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (piece.size() >= 2 && piece[1] == '=') {
            switch (piece[0]) {
            case 's': current = &company; break;
            case 't': current = &link.amount; break;
            case 'b': current = &link.order; break;
            case 'm': current = &link.expires; break;
            case 'r': current = &link.remark; break;
            case 'f': current = &link.kind; break;
            // The points remark is free text, which the link tables cannot give back unchanged.
            default: current = nullptr;
            }
            if (current) *current = piece.substr(2);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // "<company>S<shop>": the split is the one that names a known shop.
    for (size_t at = company.find('S'); at != std::string::npos; at = company.find('S', at + 1)) {
        const std::string c = company.substr(0, at), s = company.substr(at + 1);
        if (!context_.db.Query("SELECT 1 FROM shops WHERE companyid = ? AND shopid = ?", {c, s}).empty()) {
            link.companyId = c;
            link.shopId = s;
            return link;
        }
    }
    return std::nullopt;
}

// Records a printed ticket in state -1. Printing again for an order that is not yet issued
// overwrites the stored facts and puts the state back to -1, while states 3 and 4 are refused so
// that an issued or reversed invoice is left untouched.
std::string InvoiceService::Register(const std::string &rsg, const std::string &userId) {
    if (rsg.size() > kMaxJsonBody) return Code("0", "开票参数过长");
    return context_.db.Transaction([&] {
        const auto link = DecodeLink(rsg);
        if (!link) return Code("0", "无法识别的开票参数");
        const auto amount = ParseAmountYuan(link->amount);
        if (!amount || *amount == 0) return Code("0", "订单金额异常");
        if (link->order.empty()) return Code("0", "订单号不能为空");
        // The kind may carry an invoice type after a tilde: "A~B" gives the payment kind "A" and
        // the type "B", and without a tilde the type is empty. A kind of "0" or an empty one is
        // stored as cash.
        const std::string kind = link->kind.substr(0, link->kind.find('~'));
        const std::string type = link->kind.find('~') == std::string::npos ? "" : link->kind.substr(link->kind.find('~') + 1);
        const std::string fkfs = kind == "0" || kind.empty() ? "现金" : kind;
        const auto existing = context_.db.Query("SELECT rsta FROM invoices WHERE ddh = ?", {link->order});
        const std::string now = TimeDigits(context_.Now());
        if (!existing.empty()) {
            const std::string &state = existing[0].at("rsta");
            if (state == "3" || state == "4") return Code("0", "该订单已经开过发票");
            context_.db.Run("UPDATE invoices SET rsta = '-1', dpsj = ?, amount_fen = ?, fkfs = ?, fptype = ?, remark = ?, "
                            "expires = ?, userid = ? WHERE ddh = ?",
                            {now, *amount, fkfs, type, link->remark, link->expires, userId, link->order});
            return Code("1", "重新打票成功");
        }
        context_.db.Run("INSERT INTO invoices (ddh, companyid, shopid, amount_fen, fkfs, fptype, remark, rsta, dpsj, "
                        "expires, userid) VALUES (?,?,?,?,?,?,?, '-1', ?,?,?)",
                        {link->order, link->companyId, link->shopId, *amount, fkfs, type, link->remark, now,
                         link->expires, userId});
        return Code("1", "开票登记成功");
    });
}

// Serves both the first scan and the form's submission; only a non-empty title issues the invoice.
// The checks for finished states come before the title is used, so reloading the submitted page
// shows the issued invoice and does not change its title or time.
std::string InvoiceService::CustomerPage(const std::string &rsg, const std::string &title) {
    return context_.db.Transaction([&] {
        const auto link = DecodeLink(rsg);
        if (!link) return Html("发票二维码无效", "<p>无法识别的开票二维码。</p>");
        const auto amount = ParseAmountYuan(link->amount);
        if (!amount) return Html("发票二维码无效", "<p>订单金额异常。</p>");
        const std::string now = TimeDigits(context_.Now());
        auto rows = context_.db.Query("SELECT rsta FROM invoices WHERE ddh = ?", {link->order});
        if (rows.empty()) {
            // Receipt QR codes are not registered beforehand; the first scan records them.
            context_.db.Run("INSERT INTO invoices (ddh, companyid, shopid, amount_fen, fkfs, rsta, dpsj) "
                            "VALUES (?,?,?,?,?, '0', ?)",
                            {link->order, link->companyId, link->shopId, *amount,
                             link->kind.substr(0, link->kind.find('~')) == "0" ? "现金" : link->kind, now});
            // Reading the new row back lets a first scan go through the same state checks as a
            // registered ticket.
            rows = context_.db.Query("SELECT rsta FROM invoices WHERE ddh = ?", {link->order});
        }
        const std::string state = rows[0].at("rsta");
        const std::string facts = "<p>订单号: " + HtmlEscaped(link->order) + "</p><p>金额: " + FenToYuanText(*amount) + "</p>";
        if (state == "-3") return Html("发票已作废", facts);
        if (state == "3" || state == "4") return Html("发票已开具", facts);
        if (!title.empty()) {
            context_.db.Run("UPDATE invoices SET rsta = '3', time_end = ?, title = ? WHERE ddh = ?",
                            {now, title, link->order});
            return Html("发票已开具", facts + "<p>抬头: " + HtmlEscaped(title) + "</p>");
        }
        // Only a printed ticket moves on to scanned; a record in another state that gets this far,
        // such as 5, keeps it until a title arrives.
        if (state == "-1") context_.db.Run("UPDATE invoices SET rsta = '0' WHERE ddh = ?", {link->order});
        // Submitting a GET form replaces the page's query string, so the link has to travel as a
        // hidden field for the next request to decode it again.
        return Html("申请电子发票", facts + "<form method=\"get\"><input type=\"hidden\" name=\"rsg\" value=\"" +
                                        HtmlEscaped(rsg) +
                                        "\"><p>发票抬头: <input name=\"title\"></p><p><button>提交</button></p></form>");
    });
}

std::string InvoiceService::Action(const std::string &endpoint, const std::string &bodyBytes) {
    // The answer codes ok and fail are not set up yet, so the failure code of the endpoint is
    // chosen by hand.
    if (bodyBytes.size() > kMaxJsonBody) return Code(endpoint == "FPemail" ? "0" : "1", "请求数据过大");
    const nlohmann::json body = ParseOutsideJson<nlohmann::json>(ReplyBytesToUtf8(bodyBytes));
    if (!body.is_object()) return Code("-1", "请求数据格式错误");
    // A missing key and a value that is not a string both read as empty, so an order number sent
    // as a JSON number does not match its record.
    auto text = [&](const char *key) {
        const auto it = body.find(key);
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // The e-mail action answers "1" for success, the others "0".
    const bool email = endpoint == "FPemail";
    const std::string ok = email ? "1" : "0", fail = email ? "0" : "1";
    return context_.db.Transaction([&] {
        const auto rows = context_.db.Query("SELECT * FROM invoices WHERE ddh = ? AND companyid = ?", {text("B"), text("C")});
        if (rows.empty()) return Code(fail, "发票记录不存在");
        const std::string state = rows[0].at("rsta");
        const std::string order = text("B");
        auto setState = [&](const char *next) {
            context_.db.Run("UPDATE invoices SET rsta = ? WHERE ddh = ?", {std::string(next), order});
        };
        // Only state 3 can become 4, so a second reversal of the same invoice is refused.
        if (endpoint == "api") {
            if (text("M") != "red") return Code(fail, "未知的操作");
            if (state == "4") return Code(fail, "该发票已经红冲");
            if (state != "3") return Code(fail, "发票未开具，无法红冲");
            setState("4");
            return Code(ok, "红冲成功");
        }
        // A push only checks the command and the state; it writes nothing to the record.
        if (endpoint == "sendfpB") {
            if (text("M") != "push") return Code(fail, "未知的操作");
            if (state == "4") return Code(fail, "该发票已经红冲");
            return Code(ok, "推送成功");
        }
        if (endpoint == "FPdelay") {
            const std::string m = text("M");
            if (state == "3" || state == "4") return Code(fail, "发票已开具，无法操作");
            if (m == "delay") {
                // Extending revives a voided or failed ticket by setting it back to -1, while -1
                // and 0 stay as they are. The new expiry lies 7 * 86400 = 604800 seconds ahead.
                context_.db.Run("UPDATE invoices SET rsta = CASE WHEN rsta IN ('-3','5') THEN '-1' ELSE rsta END, "
                                "expires = ? WHERE ddh = ?",
                                {DateDashed(context_.Now() + 7 * 86400), order});
                return Code(ok, "发票二维码已延期7天");
            }
            if (m == "zf") {
                if (state == "-3") return Code(fail, "发票已作废");
                setState("-3");
                return Code(ok, "发票二维码已作废");
            }
            return Code(fail, "未知的操作");
        }
        // An endpoint not handled above ends up here, in the e-mail action.
        const std::string address = text("email");
        if (address.find('@') == std::string::npos) return Code(fail, "邮箱地址格式错误");
        if (state != "3") return Code(fail, "发票未开具，无法发送");
        context_.db.Run("UPDATE invoices SET email = ? WHERE ddh = ?", {address, order});
        return Code(ok, "邮件发送成功");
    });
}

std::optional<std::string> InvoiceService::Pdf(const std::string &companyId, const std::string &order) {
    // Reversed invoices keep their PDF, marked as such in the heading; in other states there is no
    // document.
    const auto rows = context_.db.Query("SELECT * FROM invoices WHERE ddh = ? AND companyid = ? AND rsta IN ('3','4')",
                                        {order, companyId});
    if (rows.empty()) return std::nullopt;
    const Row &r = rows[0];
    std::int64_t net = 0, tax = 0;
    SplitTax(ParseFen(r.at("amount_fen")).value_or(0), net, tax);
    return MakePdf({"Electronic invoice" + std::string(r.at("rsta") == "4" ? " (reversed)" : ""),
                    "Order: " + r.at("ddh"), "Company: " + r.at("companyid") + "  Shop: " + r.at("shopid"),
                    "Issued: " + DigitsToDashed(r.at("time_end")),
                    "Amount: " + FenToYuanText(ParseFen(r.at("amount_fen")).value_or(0)) + "  Net: " + FenToYuanText(net) +
                        "  Tax: " + FenToYuanText(tax)});
}

std::string InvoiceList(ServiceContext &c, const Params &p) {
    const auto filter = RangeFilter(p);
    if (!filter) return ReplyText(OrderedJson{{"code", "-1"}, {"msg", "日期格式错误"}});
    std::string where = filter->first;
    const std::string type = Get(p, "flag");
    if (type == "1") where += " AND rsta = '3'";
    else if (type == "2") where += " AND rsta = '4'";
    else if (type == "3") where += " AND rsta = '5'";
    else where += " AND rsta IN ('3','5','-3','-1','4')";
    OrderedJson list = OrderedJson::array();
    for (const Row &r : c.db.Query("SELECT * FROM invoices WHERE " + where + " ORDER BY dpsj", filter->second))
        list.push_back(Record(r, false));
    return ReplyText(list);
}

// The key picks both scope and comparison. js1 and js2 are limited to a date range and shops, the
// others only to the company; js1 wants the exact order number, js3 a part of it, and the
// remaining keys compare the amount.
std::string InvoiceSearch(ServiceContext &c, const Params &p) {
    const std::string key = Get(p, "fkid");
    const std::string value = Get(p, "flag");
    std::string where;
    std::vector<Value> args;
    if (key == "js1" || key == "js2") {
        const auto filter = RangeFilter(p);
        if (!filter) return ReplyText(OrderedJson{{"code", "-1"}, {"msg", "日期格式错误"}});
        where = filter->first;
        args = filter->second;
    } else {
        where = "companyid = ?";
        args = {Get(p, "companyid")};
    }
    if (key == "js1") {
        where += " AND ddh = ?";
        args.emplace_back(value);
    } else if (key == "js3") {
        where += " AND instr(ddh, ?) > 0";
        args.emplace_back(value);
    } else {
        const auto amount = ParseAmountYuan(value);
        // Text that is not an amount can match no record, so the answer is an empty list and not
        // an error.
        if (!amount) return ReplyText(OrderedJson::array());
        where += " AND amount_fen = ?";
        args.emplace_back(*amount);
    }
    OrderedJson list = OrderedJson::array();
    for (const Row &r : c.db.Query("SELECT * FROM invoices WHERE " + where + " ORDER BY dpsj", args))
        list.push_back(Record(r, true));
    return ReplyText(list);
}

}  // namespace tovan::counterpart
