#pragma once
// What the settings page decides without its widgets: whether the maintenance answer opens it,
// and which value every field shows from the settings record and TKMM.KVX.
#include <QString>

#include "platform/ProgramFolder.h"
#include "session/AppSettings.h"

namespace tovan {

inline const QString kMaintenancePrompt = QStringLiteral("请输入管理员密码:");
inline const QString kMaintenanceRefused = QStringLiteral("输入有误！注意本功能仅供工程人员进行维护！");

enum class MaintenanceAnswer { Open, Wrong, Cancelled };

// An empty answer is the cancelled box; anything else opens the page only when it matches the
// deployment's Argon2id hash.
MaintenanceAnswer JudgeMaintenanceAnswer(const QString &maintenanceHash, const QString &answer);

// The position a choice shows for a setting: the setting as a whole number less `offset`; a
// setting that is not a whole number shows the first item. A number outside the choice is kept
// as it is: the choice shows none of its items, and saving writes the number back unless the
// user picks an item.
int ChoicePosition(const QString &setting, int offset = 0);

// What saving takes from a choice: the item picked, or the position shown when none is.
int ChosenPosition(int itemIndex, int shownPosition);

// Every field of the page as the settings hold them: the texts as they are (PrinterName and
// PrintFormat already carry the PRINTNAME.kvx and PRINT58.kvx overrides), the choices as
// positions, and the refund password of TKMM.KVX unprotected (empty without the file).
SettingsPageValues ShownSettings(const AppSettings &settings, const ProgramFolder &folder);

}  // namespace tovan
