#pragma once
// The start of the Upgrader: close the running program, ask the version address, and
// either update, say the program is current, or leave the user with the manual window.
#include <QString>

#include <memory>

class TForm1;

namespace tovan::updater {

// The title of the window the Upgrader asks to close before it updates.
inline const QString kRunningProgramTitle = QStringLiteral("云舟餐饮管理系统");

enum class StartEnd {
    Done,          // current, or updated: the program ends
    ManualWindow,  // the manual window is shown; the program runs until it is closed
};

class UpgraderStart {
public:
    explicit UpgraderStart(QString programFolder);
    ~UpgraderStart();

    StartEnd Run();

    // The manual window once Run() has opened it.
    TForm1 *ManualWindow() const { return manual_.get(); }

private:
    void CloseRunningProgram();
    StartEnd OpenManualWindow();

    QString programFolder_;
    std::unique_ptr<TForm1> manual_;
};

}  // namespace tovan::updater
