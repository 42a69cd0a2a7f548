// The floors of the start-up benchmark: a Qt Widgets program that shows one window, empty,
// or with "--text" holding one line of Chinese text (as any login window does, which makes
// Qt load its fonts).
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const bool withText = argc > 1 && QByteArray(argv[1]) == "--text";
    QLabel window(withText ? QStringLiteral("账号 密码 登录 退出") : QString());
    window.setWindowTitle(QStringLiteral("minimal"));
    window.resize(320, 240);
    window.show();
    return app.exec();
}
