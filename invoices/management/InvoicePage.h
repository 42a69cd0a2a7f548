#pragma once
// The invoice page Pan_FP: the invoice records of a day, a month or a period (查询) and the
// search by order number or amount (检索), each in its own grid; the export of the grid on show;
// and the actions on the selected record: red reversal, download of one or all PDFs, reprint of
// the invoice QR, push, view, extension, void, e-mail, and the tax cloud's back office.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

#include "cashier/MainContext.h"
#include "cashier/TRadioGroup.h"
#include "grid/TExtStringGrid.h"
#include "invoices/management/InvoiceChecks.h"
#include "invoices/management/TF_DDCH.h"
#include "invoices/management/TF_FPTS.h"
#include "invoices/management/TF_FPYQ.h"
#include "invoices/management/TF_emailTS.h"
#include "invoices/management/TF_CXFP.h"
#include "transactions/TransactionQuery.h"

namespace tovan::invoices {

class InvoicePage : public MainPage {
    Q_OBJECT
public:
    explicit InvoicePage(MainContext &host, QWidget *parent = nullptr);
    ~InvoicePage() override;

    // The record the actions act on: the row clicked last on either grid of the page or on the
    // transactions page, which the main window keeps.
    InvoiceSelection Selected() const;
    // The viewer, made at its first use and kept; null before.
    TF_CXFP *Viewer() const { return viewer_.get(); }

    bool PageOpen() override;
    void PageEnter() override;
    void PageActivate() override;

    TRadioGroup *Radio_FP, *Radio_FPLX;
    QLabel *Lab_FPTJ, *Lab_FPDao;
    QDateEdit *Date_FP1, *Date_FP2;
    QLineEdit *Edit_DH, *Edit_JE;
    QCheckBox *CB_GL;
    QToolButton *spd_FPCX, *spd_FPCP, *spd_FPHC, *spd_FPXZ, *spd_FPQBXZ, *spd_FPJS, *spd_FPDP, *spd_FPTP, *spd_FPYHT,
        *spd_FPCK, *spd_FPYP, *spd_FPZF, *spd_FPYX;
    QWidget *Pan_YHT;
    TExtStringGrid *FPGrid1, *FPGrid3;
    QLabel *ExportProgress;

    TF_DDCH *DDCH;
    TF_FPTS *FPTS;
    TF_FPYQ *FPYQ;
    TF_emailTS *emailTS;

signals:
    // 打票: the invoice QR slip of the order again (order number, amount, payment kind or "0").
    void ReprintRequested(const QString &order, const QString &amount, const QString &paymentKind);

public slots:
    void Radio_FPClick();
    void spd_FPCXClick();
    void spd_FPJSClick();
    void spd_FPCPClick();
    void spd_FPHCClick();
    void spd_FPXZClick();
    void spd_FPQBXZClick();
    void spd_FPDPClick();
    void spd_FPTPClick();
    void spd_FPCKClick();
    void spd_FPYPClick();
    void spd_FPZFClick();
    void spd_FPYXClick();
    void spd_FPYHTClick();
    void FPGrid1Click();
    void FPGrid3Click();
    // The reply of a background request of kind 10 or 11 (message 1582).
    void Reply(int kind, const QString &text);

private:
    void buildControls();
    void buildGrids();
    bool range(QueryDates &dates);
    bool start(const BackgroundParams &params);
    bool passes(InvoiceAction action);
    bool passwordAccepted(const std::string &hash);
    InvoiceTarget target() const;
    TF_CXFP &viewer();
    int notify(const QString &text, int seconds = 0);
    bool ask(const QString &question);

    MainContext &host_;
    std::unique_ptr<TF_CXFP> viewer_;
};

}  // namespace tovan::invoices
