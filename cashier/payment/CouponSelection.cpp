/*
 * Tracks one selected coupon row and its count, and rebuilds the goods tag and goods list together
 * on each counted click, so the two describe the same row.
 */
#include "cashier/payment/CouponSelection.h"

#include <nlohmann/json.hpp>

namespace tovan {

QString GoodsListJson(const CouponRow &row, int quantity) {
    nlohmann::ordered_json item;
    item["goods_id"] = row.goodsId.toStdString();
    item["goods_name"] = row.goodsName.toStdString();
    item["quantity"] = std::to_string(quantity);
    item["price"] = row.price.toStdString();
    return QString::fromStdString(nlohmann::ordered_json::array({item}).dump());
}

void CouponSelection::SetRow(int index, CouponRow row) {
    if (index >= 0 && index < kCouponRows) rows_[static_cast<size_t>(index)] = std::move(row);
}

void CouponSelection::ClickCoupon(int index) {
    if (index < 0 || index >= kCouponRows) return;
    // Another row shows 0 here, so a first click on it starts at 1 and replaces the old selection.
    // On the selected row, 9 becomes 10, and the click after that clears it.
    const int shown = Count(index);
    if (selected_ == index && shown >= kMaxCouponCount) {
        Clear();
        return;
    }
    selected_ = index;
    count_ = shown + 1;
    const CouponRow &row = rows_[static_cast<size_t>(index)];
    goodsTag_ = row.goodsId;
    goodsList_ = GoodsListJson(row, count_);
}

void CouponSelection::ClickCount(int index) {
    if (Count(index) == 0) return;
    Clear();
}

void CouponSelection::Clear() {
    selected_ = -1;
    count_ = 0;
    goodsTag_.clear();
    goodsList_.clear();
}

}  // namespace tovan
