#pragma once
// The settings page Pan_stp: opened only with the maintenance password, it shows setup.ini and
// the two password files side by side and saves them all at once, which restarts the program.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/MainContext.h"
#include "cashier/TRadioGroup.h"
#include "session/AppSettings.h"

namespace tovan {

class SettingsPage : public MainPage {
    Q_OBJECT
public:
    // `program` is what is started again after saving: this program, from its own folder.
    explicit SettingsPage(MainContext &host, QString program = QCoreApplication::applicationFilePath(),
                          QWidget *parent = nullptr);

    // Asks for the maintenance password; only the right one fills the page and opens it.
    bool PageOpen() override;

    // The page's values as they are handed to SaveSettings.
    SettingsPageValues Values() const;

    TRadioGroup *Radio2, *Radio1, *RadioGroup3, *RadioGroup4;
    QComboBox *EdT_PRINT;   // the system's printers offered; any name may be typed
    QLineEdit *EdT_STATION, *EdT_TKCNT, *EdT_TKSJ, *EdT_FPEWM, *EdT_FPTT, *EdT_FPTEXT, *EdT_FPBZ, *EdT_DGJ;
    QLineEdit *Edit_TKMM, *KPMM_TXT;
    QPushButton *Panel11;

public slots:
    void Panel11Click();

private:
    void fill(const SettingsPageValues &values);
    void SAVEInfoLog();

    MainContext &host_;
    QString program_;
    SettingsPageValues shown_;   // as filled, for the choices the user leaves without an item
};

}  // namespace tovan
