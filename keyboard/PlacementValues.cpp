#include "keyboard/PlacementValues.h"

#include <QSettings>
#include <QString>

namespace tovan {

std::int32_t readPlacementValue(QSettings &settings, const std::string &name) {
  // Read as text: a value beyond 32 bits is unreadable, not wrapped round.
  bool ok = false;
  const QString text = settings.value(QStringLiteral("Navigator/") + QString::fromStdString(name)).toString();
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

std::int32_t readPlacementValue(const std::string &name) {
  QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Morlak"),
                     QStringLiteral("Velbrin4.0"));
  settings.setFallbacksEnabled(false);
  return readPlacementValue(settings, name);
}

}  // namespace tovan
