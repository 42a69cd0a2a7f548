#pragma once
// The transactions page pl5: lists and statistics of one payment type for a day, a month or a
// period, the WeChat synchronisation, the export of the grid on show, the selected order that
// the refund reads, and the shift handover.
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

#include <memory>

#include "cashier/MainContext.h"
#include "cashier/TRadioGroup.h"
#include "grid/TExtStringGrid.h"
#include "orders/SelectedOrder.h"
#include "transactions/TransactionQuery.h"
#include "transactions/TransactionRows.h"

class TF_JBD;

namespace tovan {
class StatisticsChart;
}

namespace tovan {

class TransactionsPage : public MainPage {
    Q_OBJECT
public:
    explicit TransactionsPage(MainContext &host, QWidget *parent = nullptr);
    ~TransactionsPage() override;

    const SelectedOrder &Selected() const { return selected_; }
    // The payment type index of the last list query (0 现金, 1 微信, 2 支付宝, 3 the fourth
    // item); -1 before the first.
    int LastQueryTypeIndex() const;
    // The payment type chosen in `Radio_ZF`, the payment kind an invoice of a listed order carries.
    QString PaymentKindShown() const;
    // The handover window, made at the first handover and kept; null before.
    TF_JBD *Handover() const { return handover_.get(); }

    void PageActivate() override;
    void PageEnter() override;

    TRadioGroup *RadioGroup1, *RadioGroup2, *Radio_ZF;
    QLabel *lb_tj, *l_dao;
    QDateEdit *DateTimePicker1, *d_p2;
    QToolButton *SpeedButton65, *SpeedButton71, *SpeedButton5, *SpeedButton72;
    QWidget *Panel_TK, *Pan_JB, *Pane_FP;
    QToolButton *SpeedButton76, *spd_JBD, *spd_FP;
    TExtStringGrid *StringGrid1, *EStringGrid1;
    // 图表: the statistics as a chart in their grid's place.
    QToolButton *spd_TB;
    StatisticsChart *Chart;
    // What the export shows while it writes the rows.
    QLabel *ExportProgress;

signals:
    // The refund button: the order selected in the list and the payment type it was listed with.
    void RefundRequested(const tovan::SelectedOrder &order, int paymentTypeIndex);
    // 发票: the order selected in the list, the payment type chosen on the page (the invoice
    // kind), and whether the list on show holds points records.
    void InvoiceRequested(const tovan::SelectedOrder &order, const QString &paymentKind, bool pointsRecords);

public slots:
    void SpeedButton21Click();
    void RadioGroup1Click();
    void SpeedButton65Click();
    void SpeedButton71Click();
    void SpeedButton5Click();
    void SpeedButton72Click();
    void SpeedButton54Click();
    void spd_JBDClick();
    void spd_FPClick();
    void StringGrid1Click();
    // The reply of a background request of kinds 0 to 6 (message 1582).
    void Reply(int kind, const QString &text);

private:
    void buildControls();
    void buildGrids();
    PeriodMode mode() const;
    BackgroundParams params(int kind, const QueryChoice &choice) const;
    bool start(const BackgroundParams &params, int timeoutTicks = kDefaultRequestTimeout);
    void showList(const GridRows &rows, int kind);
    void showStatistics(const GridRows &rows);
    int notify(const QString &text, int seconds = 0);

    MainContext &host_;
    SelectedOrder selected_;
    QDate statisticsFirst_, statisticsLast_;  // the period of the last statistics query
    std::unique_ptr<TF_JBD> handover_;
};

// Writes rows into a grid under its title row: emptied, sized, filled.
void FillGrid(TExtStringGrid &grid, const GridRows &rows);

}  // namespace tovan
