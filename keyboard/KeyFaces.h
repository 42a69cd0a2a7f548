#pragma once

#include "keyboard/KeyTable.h"

#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QSize>

namespace tovan {

// Dialog units of the keyboard's dialog font (a 9 pt song face: 6 × 12 pixel base units)
// to pixels, rounded as dialog templates are.
QRect dialogToPixels(const DialogRect &rect);

QSize faceSize(FaceKind kind);
// A blue rounded key with its legends; latched faces are cyan.
QPixmap drawKeyFace(const KeyDefinition &key, bool latched);
// The four-way arrow that shows where the window can be dragged.
QPixmap drawMovePicture();
QIcon drawProgramIcon();

}  // namespace tovan
