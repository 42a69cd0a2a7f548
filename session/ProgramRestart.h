#pragma once

#include <QString>

namespace tovan {

// After the settings were saved: says so for a second, starts `program` (this program's own
// file) anew and ends this run, so every part reads the new settings from the start. The new run
// gets this run's environment, TOVAN_HOME and so the program folder included.
void RestartAfterSaving(const QString &program);

}  // namespace tovan
