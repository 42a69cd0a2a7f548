#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace tovan {

// The pictures of the small windows, drawn here: calm blue faces with rounded corners.
enum class ButtonTone { Primary, Secondary, Danger };

QPixmap WindowBackground(QSize size, const QString &title);
QPixmap ButtonFace(QSize size, const QString &caption, ButtonTone tone);
QPixmap LogoPicture(QSize size);

// Runs draw just before the widget is first painted. A window's pictures cost font loading and
// drawing; a window made at start but shown later (or never) should not pay for them at start,
// and a shown window's first frame holds them all the same.
void DrawWhenFirstPainted(QWidget *widget, std::function<void()> draw);

}  // namespace tovan
