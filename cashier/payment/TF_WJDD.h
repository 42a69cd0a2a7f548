#pragma once
// The list of unsettled payments shown at login: what an earlier run left without a known
// outcome. Each is already followed up by itself; the cashier may query one now or close it.
#include <QDialog>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

#include <vector>

#include "cashier/payment/PaymentJournal.h"

namespace tovan {
class PaymentFollowUp;
}

class TF_WJDD : public QDialog {
    Q_OBJECT
public:
    TF_WJDD(tovan::PaymentJournal &journal, tovan::PaymentFollowUp &followUp, QWidget *parent = nullptr);

    // Fills the list from the journal; false when nothing is left unsettled.
    bool Refill();

    QLabel *Lab_title;
    QTableWidget *Grid_WJDD;
    QToolButton *spd_cx;    // query the selected payment now
    QToolButton *spd_gb;    // close the selected order
    QToolButton *spd_qd;

public slots:
    void spd_cxClick();
    void spd_gbClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString selectedBill() const;

    tovan::PaymentJournal &journal_;
    tovan::PaymentFollowUp &followUp_;
};
