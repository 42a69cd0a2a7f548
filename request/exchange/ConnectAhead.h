#pragma once
// Connections opened before their request is known (TCP and TLS while the cashier types, the
// next poll's during the pause between polls), so that the request then costs one round trip.
// Each carries one request and is closed after it, like every other connection; one that no
// request takes within AheadLifetimeMs() is closed and opened again by the next call.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace tovan {

// Opens a connection to the service of `url` (its scheme, host and port) unless one is ready
// or opening. Call it from the thread whose requests will take it; requests of a worker thread
// take one that is ready. Cheap to call on every keystroke.
void ConnectAhead(const QString &url);
void ConnectAhead(const QStringList &urls);

// The windows' one hook: whenever `window` shows, and at every key pressed in it or in one of its
// fields, ConnectAhead(urls()). The addresses are asked for then, so settings loaded later count.
using AheadUrls = std::function<QStringList()>;
void ConnectAheadWhileTyping(QObject *window, AheadUrls urls);

// Shorter than the idle limit of usual servers (20 s and more), so a ready connection is rarely
// one the service is about to close.
inline constexpr int kDefaultAheadLifetimeMs = 15000;
int AheadLifetimeMs();
void SetAheadLifetimeMs(int milliseconds);

}  // namespace tovan
