#pragma once
// Which controls of the main window show, decided from the session, the settings and the
// marker files of the program folder each time the window becomes active.
#include <QString>

#include "session/AppSettings.h"
#include "platform/ProgramFolder.h"
#include "session/SessionInfo.h"

namespace tovan {

struct MainSwitches {
    bool Pan_KPZT = false;     // member invoice button: the 桐湾 edition
    bool Pan_VIP = true;       // member page buttons
    bool Pan_YHT = false;      // invoice back office: YHT.kvx
    bool CB_GL_checked = true; // unchecked in the edition of V.kvx
    bool Panel_FPBT = false;   // invoice entry of the navigation bar
    bool Pane_FP = false;      // invoice buttons of the transactions and member pages
    bool Pan_JB = false;       // shift handover
    bool Pan_BKZK = false;     // non-discountable amount
    bool Panel_TK = false;     // refund buttons of the transactions and member pages
    bool Pan_SGJF = false;     // manual points: SGJF.kvx
};

// The refund permission of the session: `key_zfb` as a whole number; missing, "null" or not a
// number counts as 0.
int RefundPermission(const QString &key_zfb);

// A setting read as a whole number; anything else counts as 0.
int SettingNumber(const QString &text);

MainSwitches DecideMainSwitches(const SessionInfo &session, const AppSettings &settings,
                                const ProgramFolder &folder);

}  // namespace tovan
