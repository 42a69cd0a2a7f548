#pragma once
// The manual window: check the version and update by hand when the automatic path stopped.
#include <QWidget>

#include "updater/TTigerUpdate.h"

class QPushButton;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const QString &programFolder, QWidget *parent = nullptr);

    QPushButton *Button1;
    QPushButton *Button2;
    tovan::updater::TTigerUpdate TigerUpdate1;

public slots:
    void Button1Click();
    void Button2Click();

private:
    bool busy_ = false;
};
