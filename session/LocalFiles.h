#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tovan {

// The local files are GBK text read as lines (CR LF, LF and CR all end a line) and written with
// CR LF after every line, the last one included.

// The lines of the file, or nothing when it is missing or unreadable.
std::optional<QStringList> ReadLines(const QString &path);

// Splits GBK bytes into lines as above; a final line end does not start another line.
QStringList SplitLines(const QByteArray &gbk);

// Replaces the file atomically: a failed write leaves the old file as it was. False on failure.
bool WriteLines(const QString &path, const QStringList &lines);

// The value of a labelled line: everything after the first "=", or the whole line without one.
QString LineValue(const QString &line);

// The value of line `number` (counting from 1), or nothing when the file has fewer lines.
std::optional<QString> LineValueAt(const QStringList &lines, int number);

// A whole number as the settings files hold it (surrounding blanks allowed), or nothing.
std::optional<int> WholeNumber(const QString &text);

}  // namespace tovan
