#pragma once
// The progress number of a window's own request: one up every 500 ms on the window's label
// (`Lab_CNT`) until the reply begins to arrive, then back to 0 with the label emptied.
#include <QLabel>
#include <QObject>
#include <QTimer>

#include "request/exchange/Exchange.h"
#include "request/exchange/WaitDisplay.h"

namespace tovan {

class ProgressCounter : public QObject {
    Q_OBJECT
public:
    ProgressCounter(QLabel *label, BlockingExchange &exchange, QObject *parent);

    // The window's `Timer1`.
    QTimer *Timer() const { return timer_; }
    void Start();
    void Stop();

public slots:
    void Tick();

private:
    QLabel *label_;
    QTimer *timer_;
    CounterWaitDisplay counter_;
};

}  // namespace tovan
