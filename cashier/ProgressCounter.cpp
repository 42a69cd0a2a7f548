/*
 * Shows a running count on a label while a request is out: each half-second tick of the timer
 * raises it by one, and the exchange's workBegin signal or a call of Stop ends it.
 */
#include "cashier/ProgressCounter.h"

namespace tovan {

namespace {

constexpr int kCounterIntervalMs = 500;

}  // namespace

// The timer is a child of `parent`, not of the counter.
ProgressCounter::ProgressCounter(QLabel *label, BlockingExchange &exchange, QObject *parent)
    : QObject(parent), label_(label), timer_(new QTimer(parent)) {
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(kCounterIntervalMs);
    connect(timer_, &QTimer::timeout, this, &ProgressCounter::Tick);
    connect(&exchange, &BlockingExchange::workBegin, this, &ProgressCounter::Stop);
}

void ProgressCounter::Start() {
    counter_.Start();
    timer_->start();
}

void ProgressCounter::Stop() {
    timer_->stop();
    counter_.Stop();
    label_->clear();
}

void ProgressCounter::Tick() {
    counter_.Tick();
    label_->setText(QString::number(counter_.Count()));
}

}  // namespace tovan
