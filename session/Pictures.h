#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace tovan {

// The pictures of the small windows, drawn here: calm blue faces with rounded corners.
enum class ButtonTone { Primary, Secondary, Danger };

QPixmap WindowBackground(QSize size, const QString &title);
QPixmap ButtonFace(QSize size, const QString &caption, ButtonTone tone);
QPixmap LogoPicture(QSize size);

}  // namespace tovan
