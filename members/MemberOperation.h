#pragma once
// What the member windows share beyond the exchange: their common texts and the outcome of an
// operation reply as a window shows it.
#include <QString>

namespace tovan {

inline const QString kMemberNoReplyText = QStringLiteral("获取不到响应数据！！");
inline const QString kMemberNotLoadedText = QStringLiteral("请先获取会员信息！");
inline const QString kLookupCaption = QStringLiteral("正在获取会员资料");
inline const QString kPhonePrompt = QStringLiteral("请输入会员手机号:");

struct OperationOutcome {
    enum class Kind { Unreadable, Refused, Done };
    Kind kind = Kind::Unreadable;
    QString message;   // what the window shows, in each case
};

}  // namespace tovan
