#pragma once
// The member lookup of the lookup windows: which codes are sent, the member record of an "info"
// reply with its defaults, the summary text and the lookup reply's decision.
#include <QString>

#include <optional>

namespace tovan {

inline const QString kUnknownMemberText = QStringLiteral("没有该会员资料，请检查！！");

// A phone number or member code is sent only when it is longer than 10 characters.
bool LookupCodeAccepted(const QString &code);

// What a lookup keeps of the member; missing fields read as their defaults or as empty text.
struct MemberRecord {
    QString openid;
    QString cardcode;
    QString levelName = QStringLiteral("未知");
    QString discount = QStringLiteral("10");
    QString balanceYuan = QStringLiteral("0");
    QString points = QStringLiteral("0");
    QString phone;
    QString name;
    // A blank, name, ":" and value of each "手机号" and "姓名" entry of `userinfo`, in array order.
    QString infoLine;
    // `fpstatus` "1": the member's invoice has been issued.
    bool invoiced = false;
};

// The lines of the summary label, separated by CR LF.
QString MemberSummary(const MemberRecord &member);

struct LookupOutcome {
    std::optional<MemberRecord> member;   // set when the lookup found the member
    QString message;                      // otherwise what the window shows
};

// `failurePrefix` is the window's "获取会员资料出错！！" (one "！" in the recharge window).
LookupOutcome DecideLookupReply(const QString &text, const QString &failurePrefix);

}  // namespace tovan
