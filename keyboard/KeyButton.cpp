#include "keyboard/KeyButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace tovan {

KeyButton::KeyButton(int control, QWidget *parent) : QWidget(parent), control_(control) {
  setObjectName(QStringLiteral("Key%1").arg(control));
  setFocusPolicy(Qt::NoFocus);
}

void KeyButton::setFace(const QPixmap &face) {
  face_ = face;
  update();
}

// The button-down grabs the pointer (Qt grabs it for the pressed widget until the
// release), so sliding off the key still releases on it.
void KeyButton::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  held_ = true;
  update();
}

// A double click is a second button-down: the key types twice.
void KeyButton::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void KeyButton::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || !held_) {
    event->ignore();
    return;
  }
  emit released(control_);
  held_ = false;
  update();
}

void KeyButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QSize faceSize = face_.deviceIndependentSize().toSize();
  QPoint topLeft((width() - faceSize.width()) / 2, (height() - faceSize.height()) / 2);
  if (held_)
    topLeft += QPoint(1, 1);
  painter.drawPixmap(topLeft, face_);
}

}  // namespace tovan
