/*
 * Turns session texts and flags into plain structs that say which groups, buttons and panels show,
 * with their captions, sizes and positions. The functions keep no state and touch no widget. The
 * invoice and coupon ones read JSON through two local helpers, which turn a wrong shape into an
 * empty list or an empty string; the payment and member ones choose among fixed cases and return
 * early on a match.
 */
#include "cashier/CashierPageSetup.h"

#include <nlohmann/json.hpp>

#include "request/JsonLimits.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

// The session's JSON list texts; anything that is not an array holds no entries.
nlohmann::ordered_json parseArray(const QString &text) {
    auto parsed = ParseOutsideJson<nlohmann::ordered_json>(text.toStdString());
    return parsed.is_array() ? parsed : nlohmann::ordered_json::array();
}

// A missing member gives an empty string, so parallel lists such as names and ids keep the same
// length.
QString memberOf(const nlohmann::ordered_json &element, const char *name) {
    return element.is_object() ? MemberText(element, name).value_or(QString()) : QString();
}

}  // namespace

InvoiceTypeGroup DecideInvoiceTypes(const QString &fp_info) {
    InvoiceTypeGroup group;
    // Text under 6 characters hides the group; longer text that is not an array shows it empty,
    // with height 10 and no selection.
    if (fp_info.size() < 6) return group;
    group.visible = true;
    const auto types = parseArray(fp_info);
    const bool many = types.size() > 12;
    group.atTop = many;
    for (const auto &type : types) {
        group.names << memberOf(type, "fpname");
        group.ids << memberOf(type, "id");
        // On top of the initial 10, 12 types give 10 + 12 * 35 = 430, while 13 take the tighter
        // step and give 10 + 13 * 25 = 335.
        group.height += many ? 25 : 35;
    }
    group.selected = group.names.isEmpty() ? -1 : 0;
    return group;
}

CouponGroup DecideCoupons(const QString &goods_info) {
    CouponGroup group;
    if (goods_info.isEmpty()) return group;
    int top = 40;
    for (const auto &coupon : parseArray(goods_info)) {
        if (group.coupons.size() == kMaxCoupons) break;
        group.coupons.push_back({memberOf(coupon, "couponname"), memberOf(coupon, "goods_id"),
                                 memberOf(coupon, "goods_name"), memberOf(coupon, "goods_price"), top});
        top += 60;
    }
    group.visible = !group.coupons.empty();
    // Two coupons sit at 40 and 100, which leaves top at 160 and makes the height 170.
    if (group.visible) group.height = top + 10;
    return group;
}

int WindowWidthForCoupons(const CouponGroup &group, int groupLeft, int groupWidth) {
    return group.visible ? groupLeft + groupWidth + 10 : groupLeft + groupWidth / 2 + 50;
}

PaymentTypeButtons DecidePaymentTypes(bool pointsMode, bool customTypes, const QStringList &types) {
    PaymentTypeButtons b;
    b.radioItems = {QStringLiteral("现金"), QStringLiteral("微信"), QStringLiteral("支付宝")};
    // Points mode wins over custom types and ignores the list.
    if (pointsMode) {
        b.radioColumns = 4;
        b.radioItems << QStringLiteral("积分");
        b.fkfs1Caption = QStringLiteral("积分");
        b.fkfs1Visible = true;
        b.fkfs1Wide = true;
        return b;
    }
    if (!customTypes) return b;
    if (!types.isEmpty()) {
        b.fkfs1Caption = types[0];
        b.radioItems << types[0];
        b.fkfs1Visible = true;
    }
    if (types.size() >= 2) {
        b.fkfs2Caption = types[1];
        b.radioItems << types[1];
        b.fkfs2Visible = true;
    }
    // A third or later type gets neither a button nor a radio item.
    b.fkfs1Wide = types.size() == 1;
    return b;
}

MemberTypeItems DecideMemberTypes(const QString &level, bool tongwanEdition) {
    MemberTypeItems m;
    const QStringList base{QStringLiteral("储值"), QStringLiteral("积分"), QStringLiteral("核销")};
    if (level == QStringLiteral("999") || level == QStringLiteral("666")) {
        m.items = {QStringLiteral("储值"), QStringLiteral("积分"),
                   tongwanEdition ? QStringLiteral("老总卡") : QStringLiteral("核销"), QStringLiteral("充值")};
        if (tongwanEdition) m.items << QStringLiteral("核销");
        m.columns = tongwanEdition ? 5 : 4;
        m.Pan_KK = m.Pan_HYCZ = m.Pan_CZZF = true;
        m.Pan_HYCZ2 = true;
        return m;
    }
    m.items = base;
    m.columns = 3;
    if (level == QStringLiteral("555")) {
        m.Pan_KK = true;
        m.Pan_HYCZ2 = false;
        return m;
    }
    // In the tongwan edition Pan_HYCZ2 stays unset here, so that panel is left as it is.
    m.Pan_HYCZ = tongwanEdition;
    if (!tongwanEdition) m.Pan_HYCZ2 = false;
    return m;
}

}  // namespace tovan
