#pragma once

#include <QString>

#include "platform/ProgramFolder.h"

namespace tovan {

// After the settings were saved: says so for a second, starts `program` (this program's own
// file) anew and ends this run, so every part reads the new settings from the start. The new run
// gets this run's environment and so this run's program folder.
void RestartAfterSaving(const QString &program, const ProgramFolder &folder);

}  // namespace tovan
