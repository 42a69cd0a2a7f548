/*
 * Draws the keyboard's pictures in code and converts its layout from dialog units to pixels. A
 * key's face kind sets the picture size, its legends choose between one and two lines of text, and
 * the latched flag switches the colours. The program icon reuses the same key body.
 */
#include "keyboard/KeyFaces.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tovan {

namespace {

// Adding half the divisor makes the integer division round to the nearest pixel. A width of 25
// units gives (150 + 2) / 4 = 38, and a height of 25 gives (300 + 4) / 8 = 38, which leaves a
// pixel on each side of the 36 × 36 face.
int dialogX(int units) { return (units * 6 + 2) / 4; }
int dialogY(int units) { return (units * 12 + 4) / 8; }

QFont legendFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  // A size in pixels keeps the legends in proportion to the fixed face sizes, whatever the
  // screen's resolution in points.
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

void drawBody(QPainter &painter, const QRectF &body, bool latched) {
  const QColor top = latched ? QColor(150, 245, 255) : QColor(96, 150, 230);
  const QColor bottom = latched ? QColor(20, 190, 220) : QColor(24, 70, 170);
  const QColor rim = latched ? QColor(0, 120, 150) : QColor(12, 40, 110);
  QPainterPath shape;
  shape.addRoundedRect(body, 6, 6);
  // The shadow is the same shape moved down 1.5 pixels. It has to be painted first, so that the
  // body covers all but its lower edge.
  painter.fillPath(shape.translated(0, 1.5), QColor(0, 0, 0, 70));
  QLinearGradient fill(body.topLeft(), body.bottomLeft());
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  painter.fillPath(shape, fill);
  painter.setPen(QPen(rim, 1));
  painter.drawPath(shape);
}

}  // namespace

QRect dialogToPixels(const DialogRect &rect) {
  // Position and width are rounded separately, so neighbours can share a pixel: a key at 37 covers
  // 56 to 93, and the next one at 62 starts at 93.
  return {dialogX(rect.left), dialogY(rect.top), dialogX(rect.width), dialogY(rect.height)};
}

QSize faceSize(FaceKind kind) {
  switch (kind) {
  case FaceKind::Ordinary:
    return {36, 36};
  case FaceKind::Wide:
    return {52, 36};
  case FaceKind::Long:
    return {60, 36};
  case FaceKind::SpaceBar:
    return {189, 36};
  case FaceKind::InputMethod:
    return {69, 25};
  }
  // Reached only by a value outside the listed kinds, which gets the ordinary size.
  return {36, 36};
}

QPixmap drawKeyFace(const KeyDefinition &key, bool latched) {
  const QSize size = faceSize(key.face);
  QPixmap face(size);
  face.fill(Qt::transparent);
  QPainter painter(&face);
  painter.setRenderHint(QPainter::Antialiasing);
  // The bar's picture is wider than its button; its body stays inside the button so
  // both rounded ends show.
  const qreal sideMargin = key.face == FaceKind::SpaceBar ? 4.5 : 1.5;
  // The space bar's 189-pixel picture is centred on a 183-pixel button and loses 3 pixels on each
  // side, so a margin of 4.5 keeps the rim visible. The 2.5 at the bottom leaves room for the
  // shadow.
  const QRectF body = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(sideMargin, 0.5, -sideMargin, -2.5);
  drawBody(painter, body, latched);

  painter.setPen(latched ? QColor(0, 40, 70) : QColor(Qt::white));
  const QString upper = QString::fromStdString(key.upperLegend);
  const QString lower = QString::fromStdString(key.lowerLegend);
  // Two legends share the body, one in each half. A single legend is centred, larger when it is
  // one character than when it is a word such as "Tab"; the space bar's empty legend draws
  // nothing.
  if (!upper.isEmpty()) {
    painter.setFont(legendFont(12, true));
    painter.drawText(body.adjusted(0, 1, 0, -body.height() / 2), Qt::AlignCenter, upper);
    painter.drawText(body.adjusted(0, body.height() / 2 - 1, 0, 0), Qt::AlignCenter, lower);
  } else {
    const bool single = lower.size() == 1 || lower == QStringLiteral("←");
    painter.setFont(legendFont(single ? 16 : 12, true));
    painter.drawText(body, Qt::AlignCenter, lower);
  }
  return face;
}

QPixmap drawMovePicture() {
  QPixmap picture(28, 28);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 2));
  // The shafts stop 4 pixels short of the edges so that their ends disappear under the arrowheads.
  painter.drawLine(QPointF(14, 4), QPointF(14, 24));
  painter.drawLine(QPointF(4, 14), QPointF(24, 14));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 40, 40));
  painter.drawPolygon(QPolygonF({QPointF(14, 0), QPointF(9, 6), QPointF(19, 6)}));
  painter.drawPolygon(QPolygonF({QPointF(14, 28), QPointF(9, 22), QPointF(19, 22)}));
  painter.drawPolygon(QPolygonF({QPointF(0, 14), QPointF(6, 9), QPointF(6, 19)}));
  painter.drawPolygon(QPolygonF({QPointF(28, 14), QPointF(22, 9), QPointF(22, 19)}));
  return picture;
}

QIcon drawProgramIcon() {
  QIcon icon;
  for (int side : {16, 32}) {
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // All measures are in sixteenths of the side, so both sizes show the same picture: the last
    // column starts at 12 units, which is pixel 12 or 24.
    const qreal unit = side / 16.0;
    drawBody(painter, QRectF(0.5, 2.5 * unit, side - 1, 10 * unit), false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 5; ++column)
        painter.drawRect(QRectF((2 + 2.5 * column) * unit, (4.5 + 2.5 * row) * unit, 1.5 * unit, 1.5 * unit));
    painter.drawRect(QRectF(4 * unit, 9.5 * unit, 8 * unit, 1.5 * unit));
    icon.addPixmap(picture);
  }
  return icon;
}

}  // namespace tovan
