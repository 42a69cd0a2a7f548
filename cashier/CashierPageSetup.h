#pragma once
// What the cashier page, the transactions page and the member page show for the session:
// invoice types, coupons, payment types and member list types. Decided here, shown by TF_MAIN.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tovan {

// The invoice type group `Radio_KPLX` from the session's `fp_info`.
struct InvoiceTypeGroup {
    bool visible = false;
    QStringList names;         // `fpname` per item
    QStringList ids;           // `id` per item (the hidden memo fpMemo)
    int height = 10;
    bool atTop = false;        // more than 12 types: the group moves up to y = 10
    int selected = -1;
};
InvoiceTypeGroup DecideInvoiceTypes(const QString &fp_info);

// The coupon panels `Goods_0` ... `Goods_9` from the session's `goods_info`.
struct CouponPanel {
    QString couponname;        // caption
    QString goods_id;          // hint
    QString goods_name;        // goodsMemo line
    QString goods_price;       // priceMemo line
    int top = 0;               // of the coupon panel and its count panel
};
struct CouponGroup {
    std::vector<CouponPanel> coupons;   // ten at most
    bool visible = false;
    int height = 0;
};
inline constexpr int kMaxCoupons = 10;
CouponGroup DecideCoupons(const QString &goods_info);
// The window width: narrowed to the middle of the coupon group plus 50 without coupons,
// widened to its right edge plus 10 with them.
int WindowWidthForCoupons(const CouponGroup &group, int groupLeft, int groupWidth);

// The payment type group `Radio_ZF` and the payment-type buttons `spd_fkfs1`/`spd_fkfs2`.
struct PaymentTypeButtons {
    QStringList radioItems;
    int radioColumns = 3;
    bool fkfs1Visible = false;
    QString fkfs1Caption;
    bool fkfs1Wide = false;    // 424 pixels with the single-button picture, else 215 with two
    bool fkfs2Visible = false;
    QString fkfs2Caption;
};
inline constexpr int kWidePaymentPanel = 424;
inline constexpr int kNarrowPaymentPanel = 215;
// `pointsMode`: JF.kvx exists; `customTypes`: xj.kvx exists; `types`: the session's FKFSSTR list.
PaymentTypeButtons DecidePaymentTypes(bool pointsMode, bool customTypes, const QStringList &types);

// The member page's type group `RadioVIP` and its panels; nothing for a panel left as it is.
struct MemberTypeItems {
    QStringList items;
    int columns = 3;
    bool Pan_KK = false;
    bool Pan_HYCZ = false;
    std::optional<bool> Pan_HYCZ2;
    bool Pan_CZZF = false;
};
MemberTypeItems DecideMemberTypes(const QString &level, bool tongwanEdition);

}  // namespace tovan
