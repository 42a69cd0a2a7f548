/*
 * Works the dialogs without a user. ShowMessageBox and InputBox block until they are answered, so
 * a test first installs an observer, which gets the dialog once it is on screen and clicks, types
 * or ticks its timer; the call then returns the code or text to compare. Messages are also
 * recorded in shown_, and cleanup() removes the observers after each test. The logo tests give the
 * window a temporary program folder, where it keeps its position in xy.kvx.
 */
#include "session/AppSettings.h"
#include "session/LocalFiles.h"
#include "request/exchange/Notices.h"
#include "session/Pictures.h"
#include "tests/session/ProgramFolderFixture.h"
#include "session/TF_INPUTBOX.h"
#include "session/TF_LOGO.h"
#include "session/TF_exit.h"
#include "session/tF_dialogbox.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace tovan;

class TestDialogs : public QObject {
    Q_OBJECT

    QList<ShownMessage> shown_;

    // Records every message and lets `answer` act on the dialog on screen.
    void observe(std::function<void(tF_dialogbox &)> answer) {
        // A test may call observe() more than once, and its counts must cover only the messages
        // since the last call.
        shown_.clear();
        // The observer outlives this call, so it holds its own copy of answer. Whatever answer
        // captures by reference must live until the last message of the test has been answered.
        SetMessageObserver([this, answer](const ShownMessage &message) {
            // Recorded before it is answered, so when an answer opens another message, the outer
            // one still comes first in the list.
            shown_ << message;
            answer(*message.dialog);
        });
    }

private slots:
    // The message box shows this number in its title, which buttonSetsAndTitle compares.
    void init() { Settings().ServicePhone = QStringLiteral("400-800-2026"); }
    void cleanup() {
        SetMessageObserver({});
        SetInputBoxObserver({});
    }

    // The code is that of the last button: 2 in the set of two, 0 for the single one.
    void countdownPressesTheLastButton_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("code");
        QTest::newRow("two buttons, 4 s") << 2 << 4 << 2;
        QTest::newRow("one button, 1 s") << 1 << 1 << 0;
        QTest::newRow("one button, 15 s") << 1 << 15 << 0;
    }
    void countdownPressesTheLastButton() {
        QFETCH(int, buttons);
        QFETCH(int, seconds);
        QFETCH(int, code);
        int ticks = 0;
        observe([&](tF_dialogbox &dialog) {
            QVERIFY(dialog.isVisible());
            QVERIFY(dialog.Timer1->isActive());
            tovan::testing::KeepScreenshot(dialog, QStringLiteral("message-box-%1").arg(buttons));
            // Ticks are made by hand instead of waiting for real seconds. The limit of 1000 ends
            // the loop if the dialog never closes, and the tick count then fails the test.
            while (dialog.isVisible() && ticks < 1000) {
                dialog.Timer1Timer();
                ++ticks;
            }
        });
        QCOMPARE(ShowMessageBox(QStringLiteral("检测到当前程序有新的版本，是否更新？\r\n修复"), buttons, seconds), code);
        QCOMPARE(ticks, seconds);
        QCOMPARE(shown_.size(), 1);
        QCOMPARE(shown_.first().buttons, buttons);
        QCOMPARE(shown_.first().seconds, seconds);
    }

    void zeroSecondsNeverClosesByItself() {
        // Zero seconds means no countdown, so 5000 ticks leave the dialog open and only the click
        // ends it, with code 1 for the first button.
        observe([](tF_dialogbox &dialog) {
            for (int tick = 0; tick < 5000; ++tick)
                dialog.Timer1Timer();
            QVERIFY(dialog.isVisible());
            dialog.spb_1->click();
        });
        QCOMPARE(ShowMessageBox(QStringLiteral("question"), 2, 0), 1);
    }

    void buttonSetsAndTitle() {
        observe([](tF_dialogbox &dialog) {
            QCOMPARE(dialog.Memo1->toPlainText(), QStringLiteral("line 1\nline 2"));
            QVERIFY(dialog.spd->isVisibleTo(&dialog));
            QVERIFY(!dialog.spb_1->isVisibleTo(&dialog));
            // The horizontal position is read from the button's parent, which is what gets placed
            // in the dialog; the button's own x is relative to that parent.
            QCOMPARE(dialog.spd->parentWidget()->x(), 130);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("支付小插件(400-800-2026)"));
            const QSize screen = QGuiApplication::primaryScreen()->size();
            // Centres a box of 347 by 208 on the whole screen, with each half rounded down. On a
            // screen of 800 by 600 that is 400 - 173 = 227 and 300 - 104 = 196.
            QCOMPARE(dialog.pos(), QPoint(screen.width() / 2 - 347 / 2, screen.height() / 2 - 208 / 2));
            dialog.spd->click();
        });
        // Without further arguments the box has the single button, whose code is 0.
        QCOMPARE(ShowMessageBox(QStringLiteral("line 1\nline 2")), 0);
        observe([](tF_dialogbox &dialog) {
            QVERIFY(!dialog.spd->isVisibleTo(&dialog));
            QCOMPARE(dialog.spb_1->parentWidget()->x(), 41);
            QCOMPARE(dialog.spb_2->parentWidget()->x(), 224);
            dialog.spb_2->click();
        });
        QCOMPARE(ShowMessageBox(QStringLiteral("two"), 2, 4), 2);
    }

    // The reused dialog is on screen when a second message comes: that one gets a dialog of its
    // own, and each message returns its own answer.
    void aMessageDuringAnotherGetsItsOwnDialog() {
        tF_dialogbox *outer = nullptr;
        int innerCode = -1;
        observe([&](tF_dialogbox &dialog) {
            if (!outer) {
                // Must be set before the inner message is shown. That call runs this same observer
                // again, and with outer still null it would open one message after another without
                // end.
                outer = &dialog;
                innerCode = ShowMessageBox(QStringLiteral("inner"), 2, 0);
                QVERIFY(outer->isVisible());
                QCOMPARE(outer->Memo1->toPlainText(), QStringLiteral("outer"));
                outer->spb_1->click();
            } else {
                QVERIFY(&dialog != outer);
                dialog.spb_2->click();
            }
        });
        QCOMPARE(ShowMessageBox(QStringLiteral("outer"), 2, 0), 1);
        QCOMPARE(innerCode, 2);
        QCOMPARE(shown_.size(), 2);
    }

    void keysInTheText_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");
        // Enter in the text presses the first button, and any other key tried here presses the
        // last: code 2 in the set of two, 0 for the single button.
        QTest::newRow("set 2, Enter") << 2 << int(Qt::Key_Return) << 1;
        QTest::newRow("set 2, other key") << 2 << int(Qt::Key_A) << 2;
        QTest::newRow("set 1, other key") << 1 << int(Qt::Key_Space) << 0;
    }
    void keysInTheText() {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(int, code);
        observe([key](tF_dialogbox &dialog) { QTest::keyClick(dialog.Memo1, Qt::Key(key)); });
        QCOMPARE(ShowMessageBox(QStringLiteral("text"), buttons, 0), code);
    }

    void noticesOfTheExchangeGoThroughTheMessageBox() {
        // cleanup() doesn't undo this, so the test itself resets the sink at its end; otherwise
        // notices in later tests would still open message boxes.
        InstallMessageBoxForNotices();
        observe([](tF_dialogbox &dialog) { dialog.spd->click(); });
        ShowNotice(WorkerFailureNotice(QStringLiteral("Connection refused")));
        QCOMPARE(shown_.size(), 1);
        QCOMPARE(shown_.first().text, QStringLiteral("网络请求失败，错误信息:Connection refused"));
        QCOMPARE(shown_.first().seconds, 0);
        SetNoticeSink({});
    }

    void inputBoxGivesTheTextOnlyWhenConfirmed_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");
        // The same text is typed in both rows, so the empty result shows that Esc throws it away.
        QTest::newRow("Esc") << int(Qt::Key_Escape) << QString();
        QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("weihu2026");
    }
    void inputBoxGivesTheTextOnlyWhenConfirmed() {
        QFETCH(int, key);
        QFETCH(QString, result);
        SetInputBoxObserver([key](TF_INPUTBOX &box) {
            QVERIFY(box.Edit1->text().isEmpty());   // emptied on every showing
            QCOMPARE(box.Edit1->echoMode(), QLineEdit::Password);
            QTest::keyClicks(box.Edit1, QStringLiteral("weihu2026"));
            tovan::testing::KeepScreenshot(box, QStringLiteral("input-box"));
            QTest::keyClick(box.Edit1, Qt::Key(key));
        });
        QCOMPARE(InputBox(QStringLiteral("请输入维护密码：")), result);
        // The window still exists after it has closed, and its title is the prompt it was last
        // given.
        QCOMPARE(InputBoxWindow().windowTitle(), QStringLiteral("请输入维护密码："));
        // Clicking Button2 gives up the input as Esc does, so the typed text is not returned.
        SetInputBoxObserver([](TF_INPUTBOX &box) {
            QTest::keyClicks(box.Edit1, QStringLiteral("typed"));
            box.Button2->click();
        });
        QCOMPARE(InputBox(), QString());
    }

    void logoPlacement_data() {
        QTest::addColumn<QString>("file");   // empty: no xy.kvx
        QTest::addColumn<bool>("saved");
        // Both lines must be numbers for the saved place to count. In "left" and "100" the second
        // is valid, yet both coordinates fall back to the default near the right edge, 200 down.
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("not numeric") << QStringLiteral("left\r\n100\r\n") << false;
        QTest::newRow("one line") << QStringLiteral("100\r\n") << false;
        QTest::newRow("saved") << QStringLiteral("120\r\n340\r\n") << true;
    }
    void logoPlacement() {
        QFETCH(QString, file);
        QFETCH(bool, saved);
        ProgramFolderFixture fixture;
        if (!file.isEmpty())
            fixture.Write(QStringLiteral("xy.kvx"), file);
        TF_LOGO logo(fixture.Folder());
        logo.show();
        const int screenWidth = QGuiApplication::primaryScreen()->size().width();
        QCOMPARE(logo.pos(), saved ? QPoint(120, 340) : QPoint(screenWidth - 250, 200));
        QVERIFY(logo.Timer1->isActive());
        tovan::testing::KeepScreenshot(logo, QStringLiteral("logo"));
        logo.close();
        // The timer runs only while the logo is shown, so closing has to stop it.
        QVERIFY(!logo.Timer1->isActive());
    }

    void draggingTheLogoRemembersWhereItStands() {
        ProgramFolderFixture fixture;
        TF_LOGO logo(fixture.Folder());
        logo.show();
        const QPoint start = logo.pos();
        QTest::mousePress(logo.Image1, Qt::LeftButton, {}, QPoint(10, 10));
        // Built by hand so that the event carries the held left button. Its local position is
        // still (10, 10) and only the global one moves, by (-30, 40), so the logo has to follow
        // the global position.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(logo.Image1->mapToGlobal(QPoint(10, 10)) + QPoint(-30, 40)),
                         Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(logo.Image1, &move);
        QTest::mouseRelease(logo.Image1, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(logo.pos(), start + QPoint(-30, 40));
        // The new x and y are saved on a line each, the form that logoPlacement reads back.
        QCOMPARE(ReadLines(fixture.FilePath(QStringLiteral("xy.kvx"))),
                 std::optional<QStringList>({QString::number(start.x() - 30), QString::number(start.y() + 40)}));
        QVERIFY(logo.isVisible());   // a drag is not a click
    }

    void clickOnTheLogoShowsTheMainWindowAndCloses() {
        ProgramFolderFixture fixture;
        TF_LOGO logo(fixture.Folder());
        QWidget mainWindow;
        logo.SetMainWindow(&mainWindow);
        logo.show();
        QTest::mouseClick(logo.Image1, Qt::LeftButton);
        QVERIFY(mainWindow.isVisible());
        QVERIFY(!logo.isVisible());
        // A plain click moves nothing, so no position is saved.
        QVERIFY(!fixture.Exists(QStringLiteral("xy.kvx")));
    }

    void hiddenProgramComesBackWithAClickOnTheLogo() {
        ProgramFolderFixture fixture;
        TF_LOGO logo(fixture.Folder());
        QWidget mainWindow;
        logo.SetMainWindow(&mainWindow);
        // ShowModalHidden blocks until the logo closes. The zero timer fires inside its event
        // loop, and without the click made there the call would not return.
        QTimer::singleShot(0, &logo, [&] {
            QVERIFY(logo.isVisible());
            QVERIFY(logo.isModal());
            QVERIFY(!mainWindow.isVisible());
            QTest::mouseClick(logo.Image1, Qt::LeftButton);
        });
        logo.ShowModalHidden();
        QVERIFY(mainWindow.isVisible());
        QVERIFY(!logo.isVisible());
    }

    // The pictures are drawn when a window is first painted; that first frame must hold them all.
    void firstFrameHoldsThePictures() {
        TF_exit dialog;
        dialog.show();
        const QImage frame = dialog.grab().toImage();
        // The first check shows that the label holds the background picture, the second that its
        // pixels really reached the painted frame.
        QCOMPARE(dialog.Image1->pixmap().toImage(), WindowBackground(dialog.size(), QStringLiteral("退出")).toImage());
        QCOMPARE(frame.pixelColor(20, 17), dialog.Image1->pixmap().toImage().pixelColor(20, 17));
        for (QToolButton *button : {dialog.SpeedButton1, dialog.SpeedButton2, dialog.SpeedButton3, dialog.SpeedButton4})
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));

        ProgramFolderFixture fixture;
        TF_LOGO logo(fixture.Folder());
        // grab() paints the logo although it was never shown, and that first paint is what draws
        // the picture.
        logo.grab();
        QCOMPARE(logo.Image1->pixmap().toImage(), LogoPicture(logo.size()).toImage());
    }

    void exitDialogChoices() {
        TF_exit dialog;
        QStringList done;
        // Each hook only notes its name, so the list shows which ran and in what order.
        // closeConnections returns false to play a failed close, which must not keep quit from
        // running.
        dialog.SetHooks({
            .logOut = [&] { done << QStringLiteral("logOut"); },
            .hideProgram = [&] { done << QStringLiteral("hide"); },
            .cancelExport = [&] { done << QStringLiteral("cancelExport"); },
            .closeConnections = [&] { done << QStringLiteral("close"); return false; },
            .quit = [&] { done << QStringLiteral("quit"); },
        });
        // The last button brings up a message box, and without this answer its click would not
        // return.
        observe([](tF_dialogbox &box) { box.spd->click(); });
        dialog.show();
        tovan::testing::KeepScreenshot(dialog, QStringLiteral("exit-dialog"));
        dialog.SpeedButton1Click();
        QVERIFY(!dialog.isVisible());
        // SpeedButton1 just closes the dialog: no hook may have run.
        QVERIFY(done.isEmpty());
        for (QToolButton *button : {dialog.SpeedButton2, dialog.SpeedButton3, dialog.SpeedButton4}) {
            // Each of these buttons closes the dialog, so it is shown again for the next one.
            dialog.show();
            button->click();
            QVERIFY(!dialog.isVisible());
        }
        QCOMPARE(done, (QStringList{"logOut", "hide", "cancelExport", "close", "quit"}));
        QCOMPARE(shown_.size(), 1);
        QCOMPARE(shown_.first().text, QStringLiteral("网络连接被强制关闭！"));
    }
};

// The macro creates the QApplication that widgets need. The include after it is required because a
// class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestDialogs)
#include "TestDialogs.moc"
