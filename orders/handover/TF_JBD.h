#pragma once
// The shift handover window 交班单: the figures of the shift as the service computed them, the
// remark, and the save that closes the shift and prints its report.
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "cashier/payment/PaymentJournal.h"
#include "cashier/printing/Report.h"
#include "orders/handover/HandoverFigures.h"
#include "request/exchange/Exchange.h"

namespace tovan {
struct FollowUpFinder;
}

class TF_JBD : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // Prints a layout on the configured printer; the error text, or empty.
        std::function<QString(tovan::Report &)> print;
        // How many payments started since the shift's start still wait for their outcome in the
        // payment journal; nothing when the journal cannot be read.
        std::function<std::optional<int>(const QDateTime &since)> unsettledPayments;
        // The program folder, where the journal of the save is.
        QString folder;
    };

    explicit TF_JBD(Hooks hooks, QWidget *owner = nullptr);
    ~TF_JBD() override;

    // Keeps the figures text of "payjbnew" and shows the window modally; the dialog's result.
    int Open(const QString &figuresText);
    // A save the follow-up found made: its notice and the shift report, marked as a reprint.
    void FoundByFollowUp(const tovan::JournalEntry &entry);

    QLabel *lab_JBID, *Lab_TIM1, *Lab_TIM2;
    QLabel *Lab_WXJE, *Lab_WXBS, *Lab_WXTKJE, *Lab_WXTKBS, *Lab_WXSSJE, *Lab_WXSSBS;
    QLabel *Lab_ZFBJE, *Lab_ZFBBS, *Lab_ZFBTKJE, *Lab_ZFBTKBS, *Lab_ZFBSSJE, *Lab_ZFBSSBS;
    QLabel *Lab_ZF1, *Lab_ZFTK1, *Lab_ZFSS1, *Lab_ZFJE1, *Lab_ZFBS1, *Lab_ZFTKJE1, *Lab_ZFTKBS1, *Lab_ZFSSJE1,
        *Lab_ZFSSBS1;
    QLabel *Lab_ZF2, *Lab_ZFTK2, *Lab_ZFSS2, *Lab_ZFJE2, *Lab_ZFBS2, *Lab_ZFTKJE2, *Lab_ZFTKBS2, *Lab_ZFSSJE2,
        *Lab_ZFSSBS2;
    QLabel *Lab_ZJE, *Lab_ZBS, *Lab_ZTKJE, *Lab_ZTKBS, *Lab_YXJE, *Lab_YXBS;
    QPlainTextEdit *Memo1;
    QWidget *Panel21, *Panel1;
    QToolButton *SpeedButton75, *SpeedButton1;
    QLabel *LAB_SHOW1, *Lab_CNT;
    // The payments of the shift whose outcome is still unknown.
    QLabel *Lab_Unsettled;
    QTimer *Timer1;
    std::unique_ptr<tovan::Report> QuickRep1, QuickRep58;

public slots:
    void FormActivate();
    void Panel21Click();
    void Panel1Click();
    void Timer1Timer();
    void IdHTTP1WorkBegin();
    void QuickRep1BeforePrint();
    void QuickRep58BeforePrint();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildTable();
    QLabel *cell(const QString &name, int x, int y, int width = 100);
    int notify(const QString &text, int seconds = 0);
    void fillReport(tovan::Report &report, bool narrow);
    void printReport(bool reprint);
    void showUnsettled();

    Hooks hooks_;
    tovan::BlockingExchange exchange_;
    tovan::PaymentJournal journal_;
    QString figuresText_;
    tovan::HandoverFigures figures_;
    std::map<QString, QLabel *> figureLabels_;
    int ticks_ = 0;
};

// How the follow-up finds a handover save whose outcome is unknown; a found one is reported and
// its shift report printed as a reprint by a window of its own, made with `hooks` at the first find.
tovan::FollowUpFinder HandoverFinder(TF_JBD::Hooks hooks, QWidget *owner);
