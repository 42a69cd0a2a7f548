#pragma once

#include <QString>

#include <functional>

namespace tovan {

// A message for the one message dialog: text, button set (1: one button, 2: two), and the seconds
// after which it closes itself (0: never).
struct Notice {
    QString text;
    int buttons = 1;
    int seconds = 0;
};

inline constexpr int ErrorNoticeSeconds = 15;

inline const QString kBusyNoticeText = QStringLiteral("网络状况不佳，后台正在请求数据，请等待");
inline const QString kRequestFailedPrefix = QStringLiteral("网络请求失败，错误信息:");
inline const QString kNoReplyData = QStringLiteral("获取不到响应数据");
inline const QString kDownloadFailedPrefix = QStringLiteral("下载失败:");

// A second request while one runs.
Notice BusyNotice();
// A worker request failed in transport.
Notice WorkerFailureNotice(const QString &error);
// A blocking request failed: the error text, closing after ErrorNoticeSeconds.
Notice BlockingFailureNotice(const QString &error);
// A reply that is not JSON; `prefix` is the window's own variant of kNoReplyData.
Notice UnreadableReplyNotice(const QString &replyText, const QString &prefix = kNoReplyData);
Notice DownloadFailureNotice(const QString &error);

// The exchange shows its notices through the program's message dialog, which installs itself
// here; the returned code is the button pressed. Without a sink the notice goes to the log.
using NoticeSink = std::function<int(const Notice &)>;
void SetNoticeSink(NoticeSink sink);
int ShowNotice(const Notice &notice);

}  // namespace tovan
