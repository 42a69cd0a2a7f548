#pragma once
// The member page pl2: the member transactions of a day, a month or a period by list type, their
// totals, the export of the list on show, reprints of listed receipts, and the buttons that open
// the member windows. The row clicked last is kept as a plain value for the refund, the
// recharge void and the reprint.
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

#include <memory>

#include "cashier/MainContext.h"
#include "cashier/TRadioGroup.h"
#include "grid/TExtStringGrid.h"
#include "orders/SelectedOrder.h"

class Tf_CXHY;
class Tf_SMJF;
class Tf_SMKK;
class Tf_WXCZ;
class Tf_WXCZQX;
class Tf_WXHYFP;

namespace tovan {

class StatisticsChart;

class MemberPage : public MainPage {
    Q_OBJECT
public:
    explicit MemberPage(MainContext &host, QWidget *parent = nullptr);
    ~MemberPage() override;

    const SelectedOrder &Selected() const { return selected_; }
    // The member and the whole record of the selected row (empty when none).
    const QString &SelectedOpenid() const { return selectedOpenid_; }
    const QString &SelectedRecord() const { return selectedRecord_; }
    // The list type of the last list or totals query; -1 before the first.
    int LastQueryType() const { return lastQueryType_; }

    // The member windows, made at their first opening and kept; null before.
    Tf_SMKK *CardDeduction() const { return smkk_.get(); }
    Tf_WXCZ *Recharge() const { return wxcz_.get(); }
    Tf_WXCZQX *RechargeVoid() const { return wxczqx_.get(); }
    Tf_SMJF *ManualPoints() const { return smjf_.get(); }
    Tf_WXHYFP *InvoiceMark() const { return wxhyfp_.get(); }
    Tf_CXHY *MemberQuery() const { return cxhy_.get(); }

    void PageActivate() override;
    bool PageOpen() override;
    void PageEnter() override;

    TRadioGroup *RadioVIP, *RadioTime;
    QLabel *lb_VIPtj, *Label5;
    QDateEdit *Date1, *Date2;
    QToolButton *spdhy_CX, *spdhy_TJ, *spdhy_CP;
    TExtStringGrid *CXGrid1, *TJGrid1;
    // 图表: the totals as a chart in their grid's place.
    QToolButton *spd_TB;
    StatisticsChart *Chart;
    QWidget *Panvip_tk, *Pan_CZZF, *Pan_CZZF2, *Pan_HYCZ, *Pan_HYCZ2, *Pan_KK, *Pan_SGJF, *Pan_KPZT, *Pan_BD, *Pane_FP2;
    QToolButton *spdhy_TK, *SPD_CZZF, *SpeedButton39, *SPD_HYCZ, *SpeedButton40, *SpeedButton24, *SpeedButton2,
        *SpeedButton41, *SPD_HYCX, *spd_BD, *spd_FP2;
    QLabel *TransPanel1;

signals:
    // The refund button: the order selected in the list.
    void RefundRequested(const tovan::SelectedOrder &order);
    // The invoice button on the stored-value list: the order selected in it.
    void InvoiceRequested(const tovan::SelectedOrder &order);

public slots:
    void RadioVIPClick();
    void RadioTimeClick();
    void spdhy_CXClick();
    void spdhy_TJClick();
    void spdhy_CPClick();
    void CXGrid1Click();
    void CXGrid1DblClick();
    void spd_BDClick();
    void spdhy_TKClick();
    void spd_FP2Click();
    void SPD_CZZFClick();
    void SPD_HYCZClick();
    void SpeedButton24Click();
    void SpeedButton2Click();
    void SpeedButton41Click();
    void SPD_HYCXClick();

private:
    void buildControls();
    void buildButtons();
    bool query(bool totals);
    bool dates(QString &from, QString &to);
    void showRefundAndVoid(bool onPageOpen);
    void clearSelection();
    void openMemberQuery(const QString &code);
    bool tongwan() const;
    int notify(const QString &text, int seconds = 0);

    MainContext &host_;
    SelectedOrder selected_;
    QString selectedOpenid_, selectedRecord_;
    int lastQueryType_ = -1;
    std::unique_ptr<Tf_SMKK> smkk_;
    std::unique_ptr<Tf_WXCZ> wxcz_;
    std::unique_ptr<Tf_WXCZQX> wxczqx_;
    std::unique_ptr<Tf_SMJF> smjf_;
    std::unique_ptr<Tf_WXHYFP> wxhyfp_;
    std::unique_ptr<Tf_CXHY> cxhy_;
};

}  // namespace tovan
