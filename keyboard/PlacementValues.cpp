#include "PlacementValues.h"

#include <QSettings>
#include <QString>

namespace tovan {

std::int32_t readPlacementValue(QSettings &settings, const std::string &name) {
  bool ok = false;
  const int value = settings.value(QStringLiteral("Navigator/") + QString::fromStdString(name)).toInt(&ok);
  return ok ? value : 0;
}

std::int32_t readPlacementValue(const std::string &name) {
  QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Morlak"),
                     QStringLiteral("Velbrin4.0"));
  settings.setFallbacksEnabled(false);
  return readPlacementValue(settings, name);
}

}  // namespace tovan
