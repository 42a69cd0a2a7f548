#pragma once
// Manual points: the points typed by the cashier and the reply as the window shows it.
#include <QString>

#include <cstdint>
#include <optional>

#include "members/MemberOperation.h"

namespace tovan {

inline const QString kPointsSerialText = QStringLiteral("请输入积分对应的流水号！！");
inline const QString kPointsValueText = QStringLiteral("请输入的正确的积分数值，必须为整数！！");
inline const QString kPointsCaption = QStringLiteral("正在添加积分信息");
inline const QString kPointsDoneText = QStringLiteral("手工添加积分成功！");

// A whole number of points, negative ones included; nothing for anything else ("1.5", "abc"),
// and for numbers whose points × 100 would not fit the request.
std::optional<std::int64_t> PointsValue(const QString &text);

OperationOutcome DecidePointsReply(const QString &text);

}  // namespace tovan
