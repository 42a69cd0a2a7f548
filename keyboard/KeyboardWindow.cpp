/*
 * Shows the keyboard and passes its events to KeyboardLogic, which calls back through
 * KeyboardWindowControl to move the window, run timers and show messages. A released key or an
 * elapsed label timer goes to the logic first, and showLatches() then copies the latches and label
 * to the screen. Mouse presses on the background move the window, and their release gives the
 * focus back to the target. The KeyboardSystem must outlive this window, because the destructor
 * still sends keys through it.
 */
#include "keyboard/KeyboardWindow.h"

#include "keyboard/KeyButton.h"
#include "keyboard/KeyFaces.h"
#include "keyboard/KeyboardTexts.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>

namespace tovan {

namespace {

// CustomizeWindowHint turns off the default title bar hints, so the title, system menu and close
// button have to be asked for one by one.
constexpr Qt::WindowFlags keyboardFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

}  // namespace

// The logic receives this window before the keys exist, which works because its constructor just
// stores the reference. Calls back into the window start with initialise() below.
KeyboardWindow::KeyboardWindow(KeyboardSystem &system) : QWidget(nullptr, keyboardFlags), logic_(system, *this) {
  setObjectName(QStringLiteral("KeyboardWindow"));
  // Touching the keyboard must leave the other program's window in the foreground.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QString::fromUtf8(keyboard_texts::windowTitle));
  setWindowIcon(drawProgramIcon());
  setFixedSize(dialogToPixels(keyboardDialog).size());

  // Each button is a child of the window and is deleted by Qt; keys_ holds plain pointers for
  // lookup by control number.
  for (const KeyDefinition &definition : keyTable()) {
    auto *button = new KeyButton(definition.control, this);
    button->setGeometry(dialogToPixels(definition.rect));
    button->setFace(drawKeyFace(definition, false));
    connect(button, &KeyButton::released, this, &KeyboardWindow::keyReleased);
    keys_[definition.control] = button;
  }
  // The bool serves as array index: 0 is the released face, 1 the latched one. Both controls must
  // be in the key table, as findKey() is dereferenced unchecked.
  for (bool latched : {false, true}) {
    capsFaces_[latched] = drawKeyFace(*findKey(key_controls::capsLock), latched);
    shiftFaces_[latched] = drawKeyFace(*findKey(key_controls::shift), latched);
  }

  // The label and the move picture are background: pressing them moves the window.
  InputMethodLabel = new QLabel(this);
  InputMethodLabel->setObjectName(QStringLiteral("InputMethodLabel"));
  InputMethodLabel->setGeometry(dialogToPixels(inputMethodLabelRect));
  InputMethodLabel->setAlignment(Qt::AlignCenter);
  QFont labelFont(QStringLiteral("Noto Sans CJK SC"));
  labelFont.setPixelSize(12);
  InputMethodLabel->setFont(labelFont);
  InputMethodLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  MovePicture = new QLabel(this);
  MovePicture->setObjectName(QStringLiteral("MovePicture"));
  MovePicture->setGeometry(dialogToPixels(movePictureRect));
  MovePicture->setAlignment(Qt::AlignCenter);
  MovePicture->setPixmap(drawMovePicture());
  MovePicture->setAttribute(Qt::WA_TransparentForMouseEvents);

  Timer1.setObjectName(QStringLiteral("Timer1"));
  Timer4.setObjectName(QStringLiteral("Timer4"));
  connect(&Timer1, &QTimer::timeout, this, &KeyboardWindow::Timer1Timer);
  connect(&Timer4, &QTimer::timeout, this, &KeyboardWindow::Timer4Timer);

  // Comes last because it moves the window and starts a timer, and showLatches() needs the
  // buttons, faces and label made above.
  logic_.initialise();
  showLatches();
}

// Leaving the keyboard switches the input method back off, as the 英文输入法 key does.
KeyboardWindow::~KeyboardWindow() { logic_.closing(); }

KeyButton *KeyboardWindow::key(int control) const {
  const auto found = keys_.find(control);
  return found == keys_.end() ? nullptr : found->second;
}

// Asking for winId() makes Qt create the native window if there is none yet.
WindowId KeyboardWindow::windowId() const { return static_cast<WindowId>(winId()); }

PixelSize KeyboardWindow::windowSize() const { return {frameGeometry().width(), frameGeometry().height()}; }

// The stays-on-top flag is set at creation (changing flags later would make a new
// native window); here the window is put above the others.
void KeyboardWindow::makeTopmost() { raise(); }

// For a top-level widget move() places the frame's corner, matching the frame size that
// windowSize() reports.
void KeyboardWindow::moveWindow(PixelPoint topLeft) { move(topLeft.x, topLeft.y); }

// Starting a running QTimer restarts its wait: Chinese input touched at 0 and again at 300 ms
// reads the label at 800 ms.
void KeyboardWindow::startKeyboardTimer(KeyboardTimer timer, int milliseconds) {
  (timer == KeyboardTimer::InputMethodLabel ? Timer1 : Timer4).start(milliseconds);
}

void KeyboardWindow::stopKeyboardTimer(KeyboardTimer timer) {
  (timer == KeyboardTimer::InputMethodLabel ? Timer1 : Timer4).stop();
}

// Shown without blocking, since the logic can call this from beforeMessage(). The box has no
// parent, so it deletes itself on closing.
void KeyboardWindow::showMessage(const std::string &text) {
  auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), QString::fromStdString(text), QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
}

// Must follow each logic call that may change a latch or the label; nothing else refreshes them.
void KeyboardWindow::showLatches() {
  key(key_controls::capsLock)->setFace(capsFaces_[logic_.capsLatched()]);
  key(key_controls::shift)->setFace(shiftFaces_[logic_.shiftLatched()]);
  InputMethodLabel->setText(QString::fromStdString(logic_.inputMethodLabel()));
}

void KeyboardWindow::keyReleased(int control) {
  logic_.command(control);
  showLatches();
}

void KeyboardWindow::Timer1Timer() {
  logic_.Timer1Timer();
  showLatches();
}

// The hand-back changes neither latch nor label, so no redraw follows.
void KeyboardWindow::Timer4Timer() { logic_.Timer4Timer(); }

void KeyboardWindow::aboutClick() {
  auto *box = new QMessageBox(this);
  box->setObjectName(QStringLiteral("AboutBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(QString::fromUtf8(keyboard_texts::aboutCaption));
  box->setText(QString::fromUtf8(keyboard_texts::aboutText));
  box->setIconPixmap(drawProgramIcon().pixmap(32, 32));
  box->addButton(QString::fromUtf8(keyboard_texts::aboutButton), QMessageBox::AcceptRole);
  // open() returns at once, so the box has to live on the heap and delete itself.
  box->open();
}

void KeyboardWindow::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  // Pressing the background moves the window as its title bar would; without a window
  // manager to do that, the window follows the pointer itself.
  if (windowHandle() != nullptr && windowHandle()->startSystemMove())
    return;
  dragging_ = true;
  // The grab point is kept relative to the frame: a press at (500, 400) on a frame at (450, 380)
  // stores (50, 20), and a pointer at (510, 405) then puts the frame at (460, 385).
  dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void KeyboardWindow::mouseMoveEvent(QMouseEvent *event) {
  if (dragging_)
    move(event->globalPosition().toPoint() - dragOffset_);
}

// Releasing another button neither ends a drag nor moves the focus.
void KeyboardWindow::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  dragging_ = false;
  logic_.returnFocus();
}

void KeyboardWindow::wheelEvent(QWheelEvent *) { logic_.returnFocus(); }

void KeyboardWindow::contextMenuEvent(QContextMenuEvent *event) {
  QMenu menu(this);
  menu.addAction(QString::fromUtf8(keyboard_texts::aboutMenuEntry), this, &KeyboardWindow::aboutClick);
  menu.exec(event->globalPos());
}

// ActivationChange also arrives when the window loses activation, hence the isActiveWindow() test.
void KeyboardWindow::changeEvent(QEvent *event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    logic_.activated();
  QWidget::changeEvent(event);
}

}  // namespace tovan
