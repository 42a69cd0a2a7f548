// Tovan: one running instance, the start-up windows in their order, the login, then the main window.
#include "AppSettings.h"
#include "PendingMainWindow.h"
#include "ProgramFolder.h"
#include "SingleInstance.h"
#include "TF_INPUTBOX.h"
#include "TF_LOGO.h"
#include "TF_exit.h"
#include "TF_login.h"
#include "tF_dialogbox.h"

#include <QApplication>
#include <QPointer>

namespace {

const QString kInstanceName = QStringLiteral("Tovan");

// Opens the main window for an accepted login.
void openMainWindow(TF_login &login, TF_LOGO &logo, QPointer<QWidget> &mainWindow) {
    if (!mainWindow) {
        auto *window = new PendingMainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &QObject::destroyed, &login, [] { QApplication::quit(); });
        mainWindow = window;
    }
    logo.SetMainWindow(mainWindow);
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // The program ends only by its own choice (exit button, quit, hand-over); hiding every window
    // (the logo's hide mode) must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    tovan::platform::SingleInstance::askRunningToClose(kInstanceName, 300);
    tovan::platform::SingleInstance instance(kInstanceName);
    instance.listen();
    QObject::connect(&instance, &tovan::platform::SingleInstance::closeRequested, &app, [] { QApplication::quit(); });
    QGuiApplication::setApplicationDisplayName(kInstanceName);

    tovan::InstallMessageBoxForNotices();
    const tovan::ProgramFolder folder = tovan::ProgramFolder::Current();
    if (const auto problem = tovan::LoadDeployment(tovan::Settings(), folder)) {
        tovan::ShowMessageBox(QStringLiteral("部署配置文件异常：") + *problem);
        return 1;
    }

    TF_login login(folder);
    TF_exit exitDialog(&login);
    tovan::InputBoxWindow();
    TF_LOGO logo(folder);
    logo.show();
    login.SetSplash(&logo);

    QPointer<QWidget> mainWindow;
    exitDialog.SetHooks({
        .logOut = [&] {
            if (mainWindow)
                mainWindow->hide();
            login.show();
        },
        .hideProgram = [&] {
            if (mainWindow)
                mainWindow->hide();
            logo.ShowModalHidden();
        },
        .cancelExport = {},
        .closeConnections = {},
        .quit = [] { QApplication::quit(); },
    });
    QObject::connect(&login, &TF_login::loginAccepted, &login,
                     [&] { openMainWindow(login, logo, mainWindow); });

    login.show();
    return app.exec();
}
