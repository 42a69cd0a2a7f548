#pragma once

#include "request/Signing.h"

#include <QPointer>
#include <QString>

#include <atomic>

class QPlainTextEdit;

namespace tovan {

// The debug log of the login window: on only while test.kvx exists. Lines may come from request
// workers; they are handed to the UI thread, which alone touches the text area. Workers share the
// log with the window, so it stays valid for a worker that outlives the window.
class LoginDebugLog : public DebugLog {
public:
    explicit LoginDebugLog(QPlainTextEdit *area);

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }

    void AddLine(const std::string &line) override;
    void AddLine(const QString &line);

private:
    const QPointer<QPlainTextEdit> area_;
    std::atomic<bool> enabled_{false};
};

}  // namespace tovan
