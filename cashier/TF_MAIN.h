#pragma once
// The cashier's main window: a borderless frame with the navigation bar, the status bar and one
// page at a time. It keeps what every page shares — the busy guard, the two progress displays
// and their time-outs, its own exchange, the printed layouts, the periodic timers and the drag
// of the window — and offers it to the pages through MainContext.
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "cashier/MainContext.h"
#include "cashier/MainProgress.h"

class TF_MAIN : public QWidget, public tovan::MainContext {
    Q_OBJECT
public:
    // What the window asks of the rest of the program.
    struct Hooks {
        std::function<void()> openExitDialog;    // the exit dialog, modal
        std::function<void()> showLogoHidden;    // hide the program behind the floating logo
    };

    explicit TF_MAIN(tovan::ProgramFolder folder, Hooks hooks = {}, QWidget *parent = nullptr);
    ~TF_MAIN() override;

    // Registers a page under its objectName; the frame owns it from then on.
    void AddPage(tovan::MainPage *page);
    // The page of that name; a page not built yet is a placeholder made on first use.
    tovan::MainPage *Page(const QString &name);
    // The request progress, giving up after `timeoutTicks` seconds; Request starts it.
    void StartRequestProgress(int timeoutTicks = tovan::kDefaultRequestTimeout);
    // Log-out closes the window 300 ms after the exit dialog closed.
    void CloseLater() { Tim_CLOSE->start(); }

    // --- MainContext ---
    bool BusyGuard() override;
    bool Busy() const override;
    bool PaymentWaiting() const override { return paymentProgress_.Running(); }
    void StartPaymentProgress(const QString &caption) override;
    void ResetProgress() override;
    void SetPaymentProgressDisplay(PaymentProgressDisplay display) override;
    bool Request(tovan::WorkerCall call, int timeoutTicks = tovan::kDefaultRequestTimeout) override;
    bool BackgroundRequest(const tovan::BackgroundParams &params, tovan::WorkerCall call,
                           int timeoutTicks = tovan::kDefaultRequestTimeout) override;
    QString LastListOrderType() const override { return lastListOrderType_; }
    const tovan::ListSelection &Selection() const override { return selection_; }
    void SetSelection(const tovan::ListSelection &selection) override { selection_ = selection; }
    bool BlockingRequest(tovan::BlockingCall call, int timeoutTicks = tovan::kDefaultRequestTimeout) override;
    bool PaymentRequest(const QString &caption, const tovan::BlockingCall &call,
                        BusyScope scope = BusyScope::Window) override;
    tovan::BlockingExchange &Exchange() override { return *exchange_; }
    tovan::PrintLayouts &Layouts() override { return *layouts_; }
    int Notify(const tovan::Notice &notice) override;
    QWidget &Window() override { return *this; }
    const tovan::ProgramFolder &Folder() const override { return folder_; }
    QString LastBillNumber() const override { return lastBillNumber_; }
    void SetLastBillNumber(const QString &bill) override { lastBillNumber_ = bill; }
    void ShowPage(const QString &name) override;
    void HideBehindLogo() override;
    void SetBringToFrontRunning(bool running) override { running ? TimGetFrom->start() : TimGetFrom->stop(); }
    void SetStaysOnTop(bool onTop) override;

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

    QStackedWidget *Pages;
    // The request progress, a borderless panel over the page area.
    QLabel *TransPanel1;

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

    void TimsysTimer();
    void TimGetFromTimer();
    void TimgetTimer();
    void timecntTimer();
    void Tim_CLOSETimer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildNavigationBar();
    void buildStatusBar();
    void resetBarPictures();
    tovan::RequestWindow requestWindow(int timeoutTicks);
    tovan::RequestWindow paymentWindow(const QString &caption);
    void showPaymentProgress(const QString &caption, const QString &seconds);
    // The busy notice when `busy`; true then.
    bool refusedAsBusy(bool busy);
    void startWorkerProgress(int timeoutTicks);
    void resetRequestProgress();
    void resetPaymentProgress();
    // The frame's exchange has its reply or gave up: its progress ends; a worker's does not.
    void endFrameWait();

    tovan::ProgramFolder folder_;
    // Set while the window is shown again after a change of its flags (which hides it): no new login.
    bool reshowing_ = false;
    Hooks hooks_;
    std::unique_ptr<tovan::BlockingExchange> exchange_;
    std::unique_ptr<tovan::PrintLayouts> layouts_;
    tovan::RequestProgress requestProgress_;
    unsigned requestWaits_ = 0;   // request progresses started, to tell a wait from the ones before
    bool requestOnWorker_ = false;   // the request progress waits for a worker, not the frame's exchange
    // The wait of the newest background request of each page: an older one's late reply is dropped.
    std::map<QString, unsigned> newestBackground_;
    QString lastListOrderType_;
    tovan::ListSelection selection_;
    tovan::PaymentProgress paymentProgress_;
    PaymentProgressDisplay paymentDisplay_;
    std::map<QString, tovan::MainPage *> pages_;
    QString lastBillNumber_;
};
