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

// The item a choice of `items` shows for a setting: the setting as a whole number less `offset`.
// A setting that is not a whole number shows the first item; a number outside the choice shows
// the nearest item, so saving never writes a position the choice does not have.
int ChoicePosition(const QString &setting, int items, int offset = 0);

// Every field of the page as the settings hold them: the texts as they are (PrinterName and
// PrintFormat already carry the PRINTNAME.kvx and PRINT58.kvx overrides), the choices as
// positions, and the refund password of TKMM.KVX unprotected (empty without the file).
SettingsPageValues ShownSettings(const AppSettings &settings, const ProgramFolder &folder);

}  // namespace tovan
