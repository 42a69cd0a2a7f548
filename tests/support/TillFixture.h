#pragma once
// The shared ground of window tests: the counterpart service on loopback with the demo data, a
// program folder with the demo deployment, the settings loaded, cashier 1001 logged in at the
// service, and every message observed (two-button questions answered with `answer`).
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "cashier/TF_MAIN.h"
#include "counterpart/Counterpart.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/tF_dialogbox.h"

namespace tovan {
class CashierPage;
}

namespace tovan::testing {

class TillFixture {
public:
    TillFixture();
    ~TillFixture();

    // The setup.ini the program folder starts with.
    static QStringList DefaultSetup();
    // Starts the service, writes the program folder and logs in; the error, or empty.
    QString Start(const QStringList &setupLines = DefaultSetup());
    // Before each test: the logged-in session and the loaded settings back, marker files gone,
    // faults and recorded requests cleared, messages observed afresh.
    void Reset();

    counterpart::Counterpart &Service() { return *service_; }
    QString FolderPath() const;
    ProgramFolder Folder() const { return ProgramFolder(FolderPath()); }
    void Touch(const QString &name) const;
    const SessionInfo &LoggedIn() const { return loggedIn_; }

    // The main window with its pages, shown and activated as after a login.
    std::unique_ptr<TF_MAIN> OpenMainWindow(TF_MAIN::Hooks hooks = {});
    static CashierPage &Till(TF_MAIN &main);
    // A payment keyed on the cashier page: "cash", "card", or a code of "wechat" or "alipay".
    static void Pay(TF_MAIN &main, const QString &way, const QString &amount);
    // Printed layouts become PDF files in the test's folder, listed in `pdfs`.
    void PrintToPdf(TF_MAIN &main);

    QStringList Texts() const;

    QList<ShownMessage> messages;
    int answer = 2;
    QStringList pdfs;

private:
    QTemporaryDir home_;
    std::unique_ptr<counterpart::Counterpart> service_;
    SessionInfo loggedIn_;
    AppSettings loaded_;
};

}  // namespace tovan::testing
