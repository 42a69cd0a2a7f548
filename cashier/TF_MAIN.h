#pragma once
// The cashier's main window: navigation bar, status bar, one page at a time, and what all
// pages share — the busy guard, the two progress displays, the background request with its
// reply dispatch, the keypad and focus rules, the periodic timers, the switches and the
// printed layouts.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "cashier/BackgroundRequest.h"
#include "request/exchange/Exchange.h"
#include "cashier/MainProgress.h"
#include "cashier/printing/PrintLayouts.h"
#include "platform/ProgramFolder.h"
#include "cashier/TRadioGroup.h"

class QGroupBox;
class TExtStringGrid;

class TF_MAIN : public QWidget {
    Q_OBJECT
public:
    // What the window asks of the rest of the program.
    struct Hooks {
        std::function<void()> openExitDialog;    // the exit dialog, modal
        std::function<void()> showLogoHidden;    // hide the program behind the floating logo
    };

    explicit TF_MAIN(tovan::ProgramFolder folder, Hooks hooks = {}, QWidget *parent = nullptr);
    ~TF_MAIN() override;

    // --- shared with the pages ---
    // True when a request is under way; then the busy notice is shown (4 s) and the caller stops.
    bool BusyGuard();
    bool Busy() const;
    tovan::BackgroundRequestParams &RequestParams() { return requestParams_; }
    void SetRequestTimeout(int ticks) { requestProgress_.SetTimeout(ticks); }
    void StartRequestProgress();
    // Starts the worker of `kind` after the page has set the parameters and started the progress.
    void StartBackgroundRequest(int kind);
    tovan::BackgroundReplyDispatch &ReplyDispatch() { return dispatch_; }
    void StartPaymentProgress(const QString &caption);
    void ResetProgress();
    void ResetBarPictures();
    // The main window's own HTTP client of its blocking requests.
    tovan::BlockingExchange &IdHTTP1() { return *exchange_; }
    tovan::PrintLayouts &pan_print() { return *layouts_; }
    QString LastBillNumber() const { return BILLNO->text(); }
    void SetLastBillNumber(const QString &bill) { BILLNO->setText(bill); }
    // Log-out closes the window 300 ms after the exit dialog closed.
    void CloseLater() { Tim_CLOSE->start(); }

    // --- navigation bar ---
    QWidget *Pan_TOP;
    QWidget *Pan_SYT, *Pan_TJ, *Panel5, *Panel1, *Panel3, *Panel_FPBT, *Panel2;
    QToolButton *SpeedButton74, *SPD_TJ, *SPD_SZ, *spd_xgMM, *SPD_HY, *SPD_FPDD, *spd_CXDL;
    QLabel *Img_syt2, *Img_TJ2, *IMG_QT2;
    QLabel *Image_top;

    // --- status bar ---
    QWidget *Pan_bottom;
    QLabel *Lab_userid, *Lab_shopname, *Lab_level, *Label25, *Lab_Time, *lab_POS;
    QLabel *Pan_lv, *Pan_ho;

    // --- pages ---
    QStackedWidget *Pages;
    QWidget *pl1, *pl5, *pl2, *Pan_FP, *Pan_stp, *Pan_XGMM;

    // --- cashier page ---
    QLineEdit *Edit1, *Edit2, *EDIT_BKZ;
    QWidget *Pan_BKZK;
    QLineEdit *QueryOrderNumber, *QueryTransactionNumber;   // hidden query fields
    std::array<QToolButton *, 10> KeypadDigit{};
    QToolButton *KeypadBackspace, *KeypadEnter, *KeypadPoint, *SpeedButton8;
    QLabel *Label1, *Lab_CNT;
    QToolButton *SpeedButton55, *btn_close, *SpeedButton6, *SpeedButton29, *spd_HX;
    QWidget *FKFS1, *FKFS2;
    QToolButton *spd_fkfs1, *spd_fkfs2;
    QGroupBox *GroupBox;
    std::array<QLabel *, 10> Goods{};
    std::array<QLabel *, 10> gn{};
    QPlainTextEdit *goodsMemo, *priceMemo, *fpMemo;
    TRadioGroup *Radio_KPLX;
    QGroupBox *GroupFP;
    QPlainTextEdit *FPBZ_MEMO;
    QLabel *BILLNO;

    // --- transactions page ---
    QLabel *TransPanel1;
    TExtStringGrid *StringGrid1, *EStringGrid1;
    TRadioGroup *Radio_ZF;
    QWidget *Pan_JB, *Panel_TK, *Pane_FP;
    QLabel *Lab_TKDH, *Lab_JE, *Lab_info, *Lab_TKZT;

    // --- member page ---
    TRadioGroup *RadioVIP;
    QWidget *Pan_VIP, *Pan_KPZT, *Pan_KK, *Pan_HYCZ, *Pan_HYCZ2, *Pan_CZZF, *Pan_SGJF, *Panvip_tk, *Pane_FP2;

    // --- invoice page ---
    QWidget *Pan_YHT;
    QToolButton *CB_GL;
    QLineEdit *InvoiceSearch1, *InvoiceSearch2;

    // --- timers ---
    QTimer *Timsys, *TimGetFrom, *Timget, *timecnt, *Tim_CLOSE;

public slots:
    void FormShow();
    void FormActivate();
    void FormClose();

    void SpeedButton74Click();
    void SPD_TJClick();
    void SPD_SZClick();
    void spd_xgMMClick();
    void SPD_HYClick();
    void SPD_FPDDClick();
    void spd_CXDLClick();

    void KeypadKeyClick();
    void KeypadPointClick();
    void SpeedButton12Click();
    void SpeedButton55Click();

    void TimsysTimer();
    void TimGetFromTimer();
    void TimgetTimer();
    void timecntTimer();
    void Tim_CLOSETimer();

    // Message 1582: the end of a background request (kind, or 1000 with the error text).
    void BackgroundReply(int kind, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildNavigationBar();
    void buildStatusBar();
    void buildCashierPage();
    void buildTransactionsPage();
    void buildMemberPage();
    void buildInvoicePage();
    void showPage(QWidget *page);
    void applyPaymentTypes();
    void applyMemberTypes();
    void showNotice(const tovan::Notice &notice);

    tovan::ProgramFolder folder_;
    Hooks hooks_;
    std::unique_ptr<tovan::BlockingExchange> exchange_;
    std::unique_ptr<tovan::PrintLayouts> layouts_;
    tovan::RequestProgress requestProgress_;
    tovan::PaymentProgress paymentProgress_;
    tovan::BackgroundRequestParams requestParams_;
    tovan::BackgroundReplyDispatch dispatch_;
    QString replyBuffer_;
    QPoint dragOffset_;
    bool dragging_ = false;
};
