#pragma once

#include <QPixmap>
#include <QWidget>

namespace tovan {

// A key that reacts to the left button by itself: pressed on button-down, its command
// sent on button-up wherever the pointer is by then. It never takes the focus.
class KeyButton : public QWidget {
  Q_OBJECT
public:
  KeyButton(int control, QWidget *parent);

  void setFace(const QPixmap &face);
  const QPixmap &face() const { return face_; }
  bool isHeld() const { return held_; }

signals:
  void released(int control);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  int control_;
  QPixmap face_;
  bool held_ = false;
};

}  // namespace tovan
