#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QToolButton;

// The exit dialog of the main window: back, log out, hide, quit.
class TF_exit : public QDialog {
    Q_OBJECT
public:
    // What the dialog does to the rest of the program; the main window fills these in.
    struct Hooks {
        std::function<void()> logOut;             // close the main window, show the login window
        std::function<void()> hideProgram;        // hide the main window, show the logo modally
        std::function<void()> cancelExport;       // stop a running spreadsheet export
        std::function<bool()> closeConnections;   // drop the main window's open request; false on failure
        std::function<void()> quit;               // end the program
    };

    explicit TF_exit(QWidget *parent = nullptr);

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    QLabel *Image1;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;

public slots:
    void FormActivate();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Hooks hooks_;
};
