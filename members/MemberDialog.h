#pragma once
// What every member window shares: the hidden member label, the confirm and close buttons, and
// the request plumbing of MemberRequests (the progress display that marks the window busy, the
// worker whose reply arrives as message 1692, no input while an operation runs). The windows are
// fixed-size dialogs above the main window, opened modally by the member page.
#include <QByteArray>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QToolButton>

#include "cashier/MainContext.h"
#include "members/MemberOperation.h"
#include "members/MemberOperationJournal.h"
#include "members/MemberRequests.h"

namespace tovan {

class MemberDialog : public QDialog {
    Q_OBJECT
public:
    MemberDialog(MainContext &host, const QString &name, const QString &caption, QWidget *parent = nullptr);

    // Shows the window modally; the opener sets the fields it needs first.
    int Open() { return exec(); }
    // A request is under way from its start until its message arrives.
    bool Busy() const { return requests_->Busy(); }

    QLabel *Lab_OPENID;   // hidden: the loaded member's openid (empty: none); its tool tip the card code
    QLabel *LAB_SHOW1, *Lab_TIM;
    QTimer *Timer1;
    QToolButton *SpeedButton13, *SpeedButton12;

public slots:
    void Timer1Timer();
    // Message 1692: the reply text of the window's worker (the display has stopped).
    void MemberMessage(int kind, const QString &text);
    virtual void SpeedButton13Click() = 0;
    void SpeedButton12Click();

protected:
    // The busy notice and false while a request runs; otherwise the progress display with
    // `caption` and a worker of `kind` sending `body`.
    bool StartRequest(int kind, const QString &caption, QByteArray body);
    // The busy notice and false while a request runs; otherwise the operation is journaled (or
    // refused, having said why) and then sent as a worker of kind 1.
    bool StartOperation(JournalEntry entry, const QString &caption, QByteArray body);
    virtual void LookupReply(const QString &) {}
    virtual void OperationReply(const QString &text) = 0;
    // A journaled operation that ended without a known outcome (its transport failed), after the
    // window said so: what it keeps or empties for the next operation.
    virtual void OperationUnknown() {}
    // An operation reply's outcome into the journal, and the window's text of it; an unreadable
    // reply leaves it unknown, which the journal's notice says.
    void Tell(const OperationOutcome &outcome);
    // Activation (each time the window is shown) and closing.
    virtual void FormActivate() {}
    virtual void FormClose();
    // The one message dialog, one button, no automatic closing, above this window.
    void Say(const QString &text);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    MainContext &host_;
    MemberOperationJournal journal_;

private:
    MemberRequests *requests_;
};

}  // namespace tovan
