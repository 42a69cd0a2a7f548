/*
 * Reads and writes small GBK text files as lists of lines and picks values out of them. ReadLines
 * passes the bytes to SplitLines; LineValueAt, LineValue and WholeNumber then work on the decoded
 * lines, and WriteLines goes the opposite way.
 */
#include "session/LocalFiles.h"

#include "request/TextCodec.h"

#include <QFile>
#include <QSaveFile>

namespace tovan {

QStringList SplitLines(const QByteArray &gbk) {
    const QString text = QString::fromStdString(GbkToUtf8(std::string_view(gbk.constData(), gbk.size())));
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            // Skipping the LF keeps CR LF from adding an empty line, which would shift the line
            // numbers that callers rely on.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

std::optional<QStringList> ReadLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so this check keeps a partial file from passing
    // as whole.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return SplitLines(bytes);
}

bool WriteLines(const QString &path, const QStringList &lines) {
    std::string gbk;
    for (const QString &line : lines) {
        gbk += Utf8ToGbk(line.toStdString());
        gbk += "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(gbk.data(), static_cast<qint64>(gbk.size())) != static_cast<qint64>(gbk.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString LineValue(const QString &line) {
    const qsizetype equals = line.indexOf(u'=');
    // Later signs belong to the value: "a=b=c" gives "b=c".
    return equals < 0 ? line : line.mid(equals + 1);
}

std::optional<QString> LineValueAt(const QStringList &lines, int number) {
    if (number < 1 || number > lines.size())
        return std::nullopt;
    return LineValue(lines.at(number - 1));
}

std::optional<int> WholeNumber(const QString &text) {
    bool ok = false;
    // toInt also refuses "3.5", an empty text and numbers beyond the range of int.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace tovan
