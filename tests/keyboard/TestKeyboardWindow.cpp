/*
 * Drives the keyboard window against a recording desktop, so typed text, key events and focus
 * requests can be compared as plain strings. Apart from the tests that draw faces directly or need
 * Caps Lock on beforehand, a test starts with openKeyboard, then sends mouse events to the native
 * window or calls a timer handler itself instead of waiting. What the keyboard did is read back
 * from the desktop's logs. The window keeps using the desktop while it is being destroyed, so the
 * desktop must outlive it, both between tests and at the end.
 */
#include "keyboard/KeyButton.h"
#include "keyboard/KeyFaces.h"
#include "keyboard/KeyboardTexts.h"
#include "keyboard/KeyboardWindow.h"
#include "tests/keyboard/RecordingDesktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace tovan;
using tovan::testing::RecordingDesktop;

class TestKeyboardWindow : public QObject {
  Q_OBJECT

private:
  // Declared before the window, so that it is destroyed after it; the window is built on a
  // reference to this object.
  std::unique_ptr<RecordingDesktop> desktop;
  std::unique_ptr<KeyboardWindow> window;

  // Call it once per test. A second call would replace the desktop while the earlier window still
  // refers to the old one; cleanup() takes them down in the right order.
  void openKeyboard(WindowId foreground = 0) {
    desktop = std::make_unique<RecordingDesktop>();
    // Set before the window is built, because the keyboard notes the foreground window at its
    // start: timerFourHandsTheFocusBackToTheStartWindow passes 42 here and expects it back.
    desktop->foreground = foreground;
    window = std::make_unique<KeyboardWindow>(*desktop);
    window->show();
    // The mouse helpers need windowHandle(), which exists once the native window has been created.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  // The geometry is relative to the key's parent and is used as a window position. A key at
  // QRect(3, 3, 38, 38) gives (21, 21).
  QPoint centreOf(int control) const { return window->key(control)->geometry().center(); }
  // Mouse events go through the window system, as a touch would, so the pressed key keeps
  // the pointer until the release.
  void press(QPoint at) { QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at); }
  void release(QPoint at) { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at); }
  void touch(int control) {
    press(centreOf(control));
    release(centreOf(control));
  }
  // Gives the keyboard a window to return to. The logic has to run once while the target is in
  // front to learn of it, and the log is emptied afterwards so that a test sees just the requests
  // it causes itself.
  void makeTarget(WindowId target) {
    desktop->windows.insert(target);
    desktop->foreground = target;
    window->logic().beforeMessage(false);
    desktop->requests.clear();
  }

private slots:
  // Qt Test runs this after every test function and data row, failed ones included.
  void cleanup() {
    window.reset();
    desktop.reset();
  }

  void showsTheKeyboardThatNeverTakesTheFocus() {
    openKeyboard();
    QCOMPARE(window->windowTitle(), QStringLiteral("屏幕软键盘 4.1"));
    QCOMPARE(window->size(), QSize(509, 233));
    // The flag keeps later clicks from activating the window, the attribute below keeps the first
    // show from doing so; both are needed for the target to stay focused.
    QVERIFY(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const auto keys = window->findChildren<KeyButton *>();
    QCOMPARE(keys.size(), 62);
    for (KeyButton *key : keys)
      QCOMPARE(key->focusPolicy(), Qt::NoFocus);
    QCOMPARE(window->InputMethodLabel->text(), QStringLiteral("美国英语"));
    QCOMPARE(window->InputMethodLabel->alignment(), Qt::AlignCenter);
    QVERIFY(window->Timer4.isActive());
    QCOMPARE(window->Timer4.interval(), 500);
  }

  // Button and face sizes are separate data and cannot be derived from one another: a 53 pixel key
  // has a 52 pixel face, a 62 pixel key one of 60, and the 183 pixel space key a face of 189.
  void placesKeysAndFacesToTheirSizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QSize>("face");
    QTest::newRow("1") << "Key1001" << QRect(3, 3, 38, 38) << QSize(36, 36);
    QTest::newRow("backspace") << "Key1029" << QRect(455, 3, 53, 38) << QSize(52, 36);
    QTest::newRow("tab") << "Key1028" << QRect(3, 42, 53, 38) << QSize(52, 36);
    QTest::newRow("caps") << "Key1030" << QRect(3, 81, 62, 38) << QSize(60, 36);
    QTest::newRow("enter") << "Key1055" << QRect(446, 81, 62, 38) << QSize(60, 36);
    QTest::newRow("shift") << "Key1053" << QRect(3, 120, 53, 38) << QSize(52, 36);
    QTest::newRow("grave") << "Key1027" << QRect(470, 120, 38, 38) << QSize(36, 36);
    QTest::newRow("space") << "Key1056" << QRect(155, 159, 183, 38) << QSize(189, 36);
    QTest::newRow("http") << "Key1063" << QRect(455, 159, 53, 38) << QSize(52, 36);
    QTest::newRow("english") << "Key1064" << QRect(128, 198, 72, 27) << QSize(69, 25);
    QTest::newRow("chinese") << "Key1065" << QRect(345, 198, 72, 27) << QSize(69, 25);
  }

  void placesKeysAndFacesToTheirSizes() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QSize, face);
    openKeyboard();
    auto *key = window->findChild<KeyButton *>(name);
    QVERIFY(key != nullptr);
    QCOMPARE(key->geometry(), geometry);
    QCOMPARE(key->face().size(), face);
  }

  void placesTheLabelAndTheMovePicture() {
    openKeyboard();
    QCOMPARE(window->InputMethodLabel->geometry(), QRect(207, 206, 134, 12));
    QCOMPARE(window->MovePicture->geometry(), QRect(450, 201, 29, 29));
    QCOMPARE(window->MovePicture->pixmap().size(), QSize(28, 28));
  }

  // Colours are checked by range, which leaves room for shading. The shift face is 52 x 36, so
  // (51, 35) is its bottom right corner.
  void facesAreBlueRoundedKeysAndLatchedFacesCyan() {
    const QImage plain = drawKeyFace(*findKey(key_controls::shift), false).toImage();
    const QImage latched = drawKeyFace(*findKey(key_controls::shift), true).toImage();
    const QColor blue = plain.pixelColor(10, 8);
    const QColor cyan = latched.pixelColor(10, 8);
    QVERIFY(blue.blue() > 120 && blue.red() < 110 && blue.green() < 160);
    QVERIFY(cyan.green() > 180 && cyan.blue() > 200 && cyan.red() < 160);
    QCOMPARE(plain.pixelColor(0, 0).alpha(), 0);  // rounded corner: the button face shows
    QCOMPARE(plain.pixelColor(51, 35).alpha(), 0);
  }

  // Shift is released while caps stays latched, which shows that the two latches are independent
  // and that the plain picture comes back pixel for pixel.
  void capsAndShiftShowTheirLatchedFaces() {
    openKeyboard();
    const QImage plainShift = window->key(key_controls::shift)->face().toImage();
    touch(key_controls::shift);
    QCOMPARE(window->key(key_controls::shift)->face().toImage(),
             drawKeyFace(*findKey(key_controls::shift), true).toImage());
    touch(key_controls::capsLock);
    QCOMPARE(window->key(key_controls::capsLock)->face().toImage(),
             drawKeyFace(*findKey(key_controls::capsLock), true).toImage());
    touch(key_controls::shift);
    QCOMPARE(window->key(key_controls::shift)->face().toImage(), plainShift);
  }

  // Built by hand because Caps Lock must be on before the constructor reads it. No mouse event is
  // sent, so the window need not be shown.
  void capsFaceFollowsTheSystemAtStart() {
    desktop = std::make_unique<RecordingDesktop>();
    desktop->capsLock = true;
    window = std::make_unique<KeyboardWindow>(*desktop);
    QCOMPARE(window->key(key_controls::capsLock)->face().toImage(),
             drawKeyFace(*findKey(key_controls::capsLock), true).toImage());
  }

  void heldKeyShowsItsFaceOnePixelRightAndDown() {
    openKeyboard();
    KeyButton *key = window->key(1026);
    const QImage up = key->grab().toImage();
    press(centreOf(1026));
    QVERIFY(key->isHeld());
    const QImage down = key->grab().toImage();
    release(centreOf(1026));
    QVERIFY(!key->isHeld());
    QCOMPARE(up.size(), down.size());
    // For a grab 38 pixels wide the margin is 1, so x runs from 1 to 36 and the shifted read from
    // 2 to 37, the last column of the image.
    const int margin = (up.width() - 36) / 2;
    int differing = 0;
    for (int y = margin; y < margin + 36; ++y)
      for (int x = margin; x < margin + 36; ++x)
        differing += up.pixel(x, y) != down.pixel(x + 1, y + 1);
    QCOMPARE(differing, 0);
    // A face of one flat colour would pass the loop without having moved; this rules that out.
    QVERIFY(up != down);
  }

  // The key pressed first decides what is typed, not the one under the pointer at release. A
  // second release without a press adds nothing.
  void typesOnReleaseEvenWhenTheKeyWasLeft() {
    openKeyboard();
    press(centreOf(1026));
    QTest::mouseMove(window->windowHandle(), centreOf(1031));
    QVERIFY(desktop->events.empty());
    release(centreOf(1031));
    QCOMPARE(desktop->typed, std::string("a"));
    release(centreOf(1031));
    QCOMPARE(desktop->typed, std::string("a"));
  }

  // Qt delivers the second press of a double click as a double-click event, so a key that handled
  // plain presses alone would lose a letter.
  void doubleClickTypesTwice() {
    openKeyboard();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(1026));
    QCOMPARE(desktop->typed, std::string("aa"));
  }

  // Shift stays latched until it is touched again: on, H, off, e, on, ! twice, off, and the last
  // key gives the hyphen.
  void shiftLatchTypesCapitalsAndDigitShifts() {
    openKeyboard();
    for (int control : {1053, 1035, 1053, 1016, 1053, 1001, 1001, 1053, 1054})
      touch(control);
    QCOMPARE(desktop->typed, std::string("He!!-"));
  }

  void backgroundReleaseAndWheelReturnTheFocus() {
    openKeyboard();
    makeTarget(10);
    desktop->foreground = 0;
    // Must be a point that no key covers, or the press would type.
    const QPoint background(5, 220);
    press(background);
    release(background);
    QCOMPARE(desktop->requests, (std::vector<std::string>{"foreground 10", "focus 10"}));
    desktop->requests.clear();
    // Built by hand and sent straight to the widget; an angle delta of 120 is one notch of a
    // common wheel.
    QWheelEvent wheel(QPointF(background), QPointF(window->mapToGlobal(background)), {}, QPoint(0, 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.get(), &wheel);
    QCOMPARE(desktop->requests, (std::vector<std::string>{"foreground 10", "focus 10"}));
  }

  // The label is a child widget lying on the window, so its press has to find its way to the same
  // focus handling as one on bare background.
  void labelAndMovePictureCountAsBackground() {
    openKeyboard();
    makeTarget(10);
    desktop->foreground = 0;
    const QPoint label = window->InputMethodLabel->geometry().center();
    press(label);
    release(label);
    QCOMPARE(desktop->requests, (std::vector<std::string>{"foreground 10", "focus 10"}));
  }

  void inputMethodLabelFollowsTimerOne() {
    openKeyboard();
    desktop->inputMethod = true;
    touch(1065);
    QVERIFY(window->Timer1.isActive());
    QCOMPARE(window->Timer1.interval(), 500);
    // Called directly to spare the 500 ms wait. The handler stops its own timer, so the name is
    // read once per switch, while the key for English sets the label at once.
    window->Timer1Timer();
    QVERIFY(!window->Timer1.isActive());
    QCOMPARE(window->InputMethodLabel->text(), QString::fromStdString(desktop->inputMethodName));
    touch(1064);
    QCOMPARE(window->InputMethodLabel->text(), QStringLiteral("美国英语"));
  }

  // The log may hold further requests after the switch, so just the first one is compared.
  void timerFourHandsTheFocusBackToTheStartWindow() {
    openKeyboard(42);
    window->Timer4Timer();
    QVERIFY(!window->Timer4.isActive());
    QCOMPARE(desktop->requests.front(), std::string("switch 42"));
  }

  void aboutBoxShowsItsTexts() {
    openKeyboard();
    window->aboutClick();
    auto *box = window->findChild<QMessageBox *>(QStringLiteral("AboutBox"));
    QVERIFY(box != nullptr);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("关于Clavio 4.1 屏幕软键盘"));
    QCOMPARE(box->text(), QStringLiteral("Clavio 4.1 版"));
    const auto buttons = box->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.front()->text(), QStringLiteral("确定"));
    // Taken before the click, since box dangles once the dialog is deleted. Deletion may wait for
    // the event loop, hence the retrying check.
    QPointer<QMessageBox> guard(box);
    buttons.front()->click();
    QTRY_VERIFY(guard.isNull());
  }

  void closingSwitchesTheInputMethodOff() {
    openKeyboard();
    desktop->inputMethod = true;
    // Destroying the window sends Ctrl+Space while the input method is on, with Space pressed and
    // released inside Ctrl. The desktop is kept so that the events can still be read.
    window.reset();
    QCOMPARE(desktop->eventText(), std::string("Ctrl↓:29 Space↓:57 Space↑:57 Ctrl↑:29"));
  }
};

QTEST_MAIN(TestKeyboardWindow)
#include "TestKeyboardWindow.moc"
