#pragma once
// The coupon selection of the cashier page: at most one of ten rows selected, with a count
// of 1 to 10. The next code payment carries it: its goods id as the WeChat goods tag and a
// one-entry goods list in the Alipay request. No widgets here.
#include <QString>

#include <array>

namespace tovan {

inline constexpr int kCouponRows = 10;
inline constexpr int kMaxCouponCount = 10;

struct CouponRow {
    QString goodsId;      // the coupon panel's hint
    QString goodsName;
    QString price;
};

// The goods list of one coupon: [{"goods_id":..,"goods_name":..,"quantity":..,"price":..}],
// compact, members in this order, every value a JSON string.
QString GoodsListJson(const CouponRow &row, int quantity);

class CouponSelection {
public:
    // At login the goods list holds the session's `goodstag` until the first click or payment.
    explicit CouponSelection(QString initialGoodsList = {}) : goodsList_(std::move(initialGoodsList)) {}

    void SetRow(int index, CouponRow row);

    // A click on coupon panel `index`: select it with count 1, count on up to 10, the
    // eleventh click deselects it. Any other row is reset.
    void ClickCoupon(int index);
    // A click on count panel `index`: deselects its coupon unless the count is 0.
    void ClickCount(int index);
    // After every payment request that returned.
    void Clear();

    bool Selected(int index) const { return selected_ == index; }
    int Count(int index) const { return selected_ == index ? count_ : 0; }
    const QString &GoodsTag() const { return goodsTag_; }
    const QString &GoodsList() const { return goodsList_; }

private:
    std::array<CouponRow, kCouponRows> rows_{};
    int selected_ = -1;
    int count_ = 0;
    QString goodsTag_;
    QString goodsList_;
};

}  // namespace tovan
