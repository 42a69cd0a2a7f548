#pragma once
// The order query dialog: asks the payment service for the state of one WeChat or Alipay order
// and reprints the payment receipt of a paid one. Made once with the cashier page and reused.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "cashier/MainContext.h"
#include "request/exchange/WaitDisplay.h"
#include "cashier/ProgressCounter.h"

namespace tovan {
struct QueryOutcome;
}

class TF_CXDD : public QDialog {
    Q_OBJECT
public:
    explicit TF_CXDD(tovan::MainContext &host, QWidget *parent = nullptr);
    ~TF_CXDD() override;

    QLineEdit *E_BILL;
    QLineEdit *E_WXBILL;
    QCheckBox *CheckBox1;
    QLabel *LAB_SHOW1;
    QLabel *Lab_CNT;
    QToolButton *spb_1;
    QToolButton *spd_2;
    QTimer *Timer1;

public slots:
    void FormActivate();
    void spb_1Click();
    void spd_2Click();
    void Timer1Timer();
    void IdHTTP1WorkBegin();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void handle(const tovan::QueryOutcome &outcome, const QString &reply);
    void reprint(const tovan::QueryOutcome &outcome);

    tovan::MainContext &host_;
    std::unique_ptr<tovan::BlockingExchange> exchange_;
    tovan::ProgressCounter *counter_;
};
