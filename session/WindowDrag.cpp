/*
 * Moves a window by the left button: a press on a handle records where the pointer holds the
 * window, and each move keeps that distance.
 */
#include "session/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>

namespace tovan {

WindowDrag::WindowDrag(QWidget *window, std::initializer_list<QWidget *> handles)
    : QObject(window), window_(window) {
    for (QWidget *handle : handles) handle->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragging_ = true;
            // With the window at (400, 250) and a press at (500, 300) the offset is (100, 50); a
            // pointer at (520, 310) then puts the window at (420, 260).
            offset_ = mouse->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (dragging_ && (mouse->buttons() & Qt::LeftButton)) window_->move(mouse->globalPosition().toPoint() - offset_);
        break;
    }
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tovan
