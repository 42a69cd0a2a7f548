/*
 * Builds the notices with their texts and closing times, and hands them to one replaceable sink,
 * or to the log when there is none.
 */
#include "request/exchange/Notices.h"

#include <QDebug>

namespace tovan {

namespace {
NoticeSink &sink() {
    // Created at first use, so a sink can be installed even during static initialisation.
    static NoticeSink installed;
    return installed;
}
}  // namespace

Notice BusyNotice() {
    return {kBusyNoticeText, 1, 0};
}

Notice WorkerFailureNotice(const QString &error) {
    return {kRequestFailedPrefix + error, 1, 0};
}

Notice BlockingFailureNotice(const QString &error) {
    // The bare error text, without a prefix.
    return {error, 1, ErrorNoticeSeconds};
}

Notice UnreadableReplyNotice(const QString &replyText, const QString &prefix) {
    return {prefix + replyText, 1, 0};
}

Notice DownloadFailureNotice(const QString &error) {
    return {kDownloadFailedPrefix + error, 1, 0};
}

void SetNoticeSink(NoticeSink installed) {
    sink() = std::move(installed);
}

int ShowNotice(const Notice &notice) {
    // An empty function counts as no sink; the caller then gets 0 instead of a button code.
    if (sink())
        return sink()(notice);
    qWarning().noquote() << notice.text;
    return 0;
}

}  // namespace tovan
