#pragma once

#include "session/LogoPlacement.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QLabel;

// The floating logo: the splash at start, and what stands for the program while it is hidden.
// Dragging moves it (and remembers where); a click brings the main window back.
class TF_LOGO : public QDialog {
    Q_OBJECT
public:
    explicit TF_LOGO(tovan::ProgramFolder folder, QWidget *parent = nullptr);

    // The window shown again by a click; none until the first login.
    void SetMainWindow(QWidget *window) { mainWindow_ = window; }

    // Hides the program: shows the logo modally until it is clicked.
    void ShowModalHidden();

    QLabel *Image1;
    QTimer *Timer1;

public slots:
    void Timer1Timer();
    void FormActivate();
    void Image1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    tovan::LogoPlacement placement_;
    QPointer<QWidget> mainWindow_;
    QPoint pressOffset_;
    QPoint pressPosition_;
    bool pressed_ = false;
    bool dragged_ = false;
};
