#pragma once

#include "Signing.h"

#include <QObject>
#include <QPointer>

#include <atomic>

class QPlainTextEdit;

namespace tovan {

// The debug log of the login window: on only while test.kvx exists. Lines may come from request
// workers; they are handed to the UI thread, which alone touches the text area.
class LoginDebugLog : public QObject, public DebugLog {
    Q_OBJECT
public:
    explicit LoginDebugLog(QPlainTextEdit *area, QObject *parent = nullptr);

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }

    void AddLine(const std::string &line) override;
    void AddLine(const QString &line);

private:
    QPointer<QPlainTextEdit> area_;
    std::atomic<bool> enabled_{false};
};

}  // namespace tovan
