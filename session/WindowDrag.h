#pragma once
// Borderless windows (the login window, the main window) are moved by dragging their handles: a
// picture, a bar, the background. Installed on each handle; the handles' own events go on.
#include <QObject>
#include <QPoint>

#include <initializer_list>

class QWidget;

namespace tovan {

class WindowDrag : public QObject {
public:
    WindowDrag(QWidget *window, std::initializer_list<QWidget *> handles);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    QPoint offset_;
    bool dragging_ = false;
};

}  // namespace tovan
