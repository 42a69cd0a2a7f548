#pragma once
// A program folder in a temporary directory, with the per-user key file of the secret store
// kept inside it too, so tests never touch the real user's files.

#include "platform/ProgramFolder.h"
#include "request/TextCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class ProgramFolderFixture {
public:
    ProgramFolderFixture() {
        qputenv("XDG_CONFIG_HOME", QDir(home_.path()).filePath(QStringLiteral("config")).toUtf8());
        QDir(home_.path()).mkpath(QStringLiteral("program"));
    }

    tovan::ProgramFolder Folder() const { return tovan::ProgramFolder(Path()); }
    QString Path() const { return QDir(home_.path()).filePath(QStringLiteral("program")); }
    QString FilePath(const QString &name) const { return QDir(Path()).filePath(name); }

    // Writes the UTF-8 text as GBK bytes, line ends exactly as given.
    void Write(const QString &name, const QString &text) const {
        QFile file(FilePath(name));
        file.open(QIODevice::WriteOnly);
        const std::string gbk = tovan::Utf8ToGbk(text.toStdString());
        file.write(gbk.data(), static_cast<qint64>(gbk.size()));
    }

    QByteArray Bytes(const QString &name) const {
        QFile file(FilePath(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    bool Exists(const QString &name) const { return QFile::exists(FilePath(name)); }

    // InfoLog.ini with a service base, so that the rest of the files are read.
    void WriteInfoLog() const {
        Write(QStringLiteral("InfoLog.ini"), QStringLiteral("服务=http://127.0.0.1:1/Zfmod/\r\n"));
    }

private:
    QTemporaryDir home_;
};
