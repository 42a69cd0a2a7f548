#pragma once

#include <QWidget>

// Stands in for the cashier's main window until the cashier pages are part of the program:
// it says so and offers nothing else.
class PendingMainWindow : public QWidget {
    Q_OBJECT
public:
    explicit PendingMainWindow(QWidget *parent = nullptr);
};
