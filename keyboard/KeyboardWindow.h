#pragma once

#include "keyboard/KeyboardLogic.h"
#include "keyboard/KeyboardSystem.h"

#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <map>

namespace tovan {

class KeyButton;

// The keyboard window: keys, the input-method label and the move picture. It never takes
// the focus; every decision is the logic's, the window shows the latches and the label.
class KeyboardWindow : public QWidget, public KeyboardWindowControl {
  Q_OBJECT
public:
  explicit KeyboardWindow(KeyboardSystem &system);
  ~KeyboardWindow() override;

  KeyboardLogic &logic() { return logic_; }
  KeyButton *key(int control) const;

  WindowId windowId() const override;
  PixelSize windowSize() const override;
  void makeTopmost() override;
  void moveWindow(PixelPoint topLeft) override;
  void startKeyboardTimer(KeyboardTimer timer, int milliseconds) override;
  void stopKeyboardTimer(KeyboardTimer timer) override;
  void showMessage(const std::string &text) override;

  QLabel *InputMethodLabel = nullptr;
  QLabel *MovePicture = nullptr;
  QTimer Timer1;
  QTimer Timer4;

public slots:
  void keyReleased(int control);
  void Timer1Timer();
  void Timer4Timer();
  void aboutClick();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void showLatches();

  KeyboardLogic logic_;
  std::map<int, KeyButton *> keys_;
  QPixmap capsFaces_[2];
  QPixmap shiftFaces_[2];
  // Where the background was pressed, while the window is dragged by hand.
  QPoint dragOffset_;
  bool dragging_ = false;
};

}  // namespace tovan
