#include "updater/TForm1.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "updater/UpdateSettings.h"

using namespace tovan::updater;

TForm1::TForm1(const QString &programFolder, QWidget *parent) : QWidget(parent), TigerUpdate1(programFolder) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("<>"));
    const UpdateSettings defaults = LoadUpdateSettings(programFolder.toStdString());
    TigerUpdate1.VersionURL = QString::fromStdString(defaults.versionUrl);
    TigerUpdate1.DownloadURL = QString::fromStdString(defaults.packageUrl);

    Button1 = new QPushButton(QStringLiteral("检查版本"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("升级"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(Button1);
    layout->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
}

void TForm1::Button1Click() {
    // The check runs a local event loop; a second press meanwhile is not a second check.
    if (busy_)
        return;
    busy_ = true;
    TigerUpdate1.CheckLatest();
    // The title becomes the whole reply text, or "0" after a failed request; no version is picked
    // out of it.
    setWindowTitle(TigerUpdate1.Latest());
    busy_ = false;
}

void TForm1::Button2Click() {
    if (busy_)
        return;
    busy_ = true;
    // False covers a missing check, a declined retry, a locked package and a failed verification;
    // the window then stays open for another attempt.
    const bool updated = TigerUpdate1.RunUpdate(this);
    busy_ = false;
    if (updated)
        close();
}
