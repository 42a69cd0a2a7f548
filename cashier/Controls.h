#pragma once
// Small makers of the named controls the main window and its pages are built from.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace tovan {

// A flat button; it never takes the focus from the field being typed into.
inline QToolButton *FlatButton(QWidget *parent, const QString &name, const QString &caption) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A dialog's button of at least `height` pixels; like the flat one, it leaves the focus where it is.
inline QToolButton *DialogButton(QWidget *parent, const QString &name, const QString &caption, int height) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setMinimumSize(120, height);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

inline QWidget *Panel(QWidget *parent, const QString &name, const QRect &geometry) {
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    return w;
}

inline QLabel *Label(QWidget *parent, const QString &name, const QString &text, const QRect &geometry) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

inline QLineEdit *Edit(QWidget *parent, const QString &name, const QRect &geometry) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    return e;
}

// An on-screen key pressed and released on `target`, as the physical key would be.
inline void TypeKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

}  // namespace tovan
