#pragma once
// The one message dialog of the Upgrader. Every message is also told to a process-wide
// observer, which may answer it in place of the user (tests see and answer every message).
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tovan::updater {

enum class MessageButtons { Ok, YesNo };

struct UpgraderMessage {
    QString text;
    QString caption;
    MessageButtons buttons = MessageButtons::Ok;
};

// Returns the answer (true = yes/OK) to take instead of showing the dialog, or nothing to
// let the dialog be shown.
using MessageObserver = std::function<std::optional<bool>(const UpgraderMessage &)>;

// Installs the observer (an empty function removes it). UI thread only.
void SetMessageObserver(MessageObserver observer);

// Shows the message modally; true when the user answered yes (or OK). UI thread only.
bool ShowUpgraderMessage(QWidget *parent, const UpgraderMessage &message);

// A notice with one button and the program's caption.
void ShowUpgraderNotice(QWidget *parent, const QString &text);

}  // namespace tovan::updater
