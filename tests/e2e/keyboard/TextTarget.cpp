// A small program for the keyboard's end-to-end run: one text field that reports every
// change of its text and of the focused window on standard output.
#include <QApplication>
#include <QLineEdit>
#include <QWindow>

#include <cstdio>

namespace {

void report(const QString &line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication application(argc, argv);
  QLineEdit field;
  field.setObjectName(QStringLiteral("Field"));
  field.setWindowTitle(QStringLiteral("keyboard-e2e-target"));
  field.setGeometry(0, 0, 400, 60);
  QObject::connect(&field, &QLineEdit::textChanged, [](const QString &text) { report(QStringLiteral("text:") + text); });
  QObject::connect(&application, &QGuiApplication::focusWindowChanged, [](QWindow *window) {
    report(QStringLiteral("focus:") + (window != nullptr ? window->title() : QStringLiteral("none")));
  });
  field.show();
  return application.exec();
}
