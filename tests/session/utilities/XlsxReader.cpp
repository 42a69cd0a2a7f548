/*
 * Turns an .xlsx file back into cells, styles, merges and sheet names that tests can compare. Each
 * XML part is unpacked by its own run of unzip and parsed in one forward pass. Shared strings and
 * styles are read before the sheet, because its cells refer to both by index; the lists therefore
 * keep the order of the file, with an entry even for empty items. Without the workbook part or the
 * first sheet the result stays unread, while missing strings or styles only give empty lists.
 */
#include "tests/session/utilities/XlsxReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// With -p unzip writes the member's bytes to its standard output. An absent member or archive
// gives a non-zero exit code, and a program that does not start or takes over 30 seconds fails the
// wait; each of these returns an empty array.
QByteArray Member(const QString &path, const QString &member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) return {};
    return unzip.readAllStandardOutput();
}

QStringList SharedStrings(const QByteArray &xml) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("t") && inItem) {
            // Text with mixed formatting is split over several t elements within one si, so the
            // pieces are joined. readElementText also moves the reader past the closing tag.
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
            // Appended even when empty, since cells refer to a string by its position: a skipped
            // item would shift all later ones.
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// Returns the cellXfs entries, which a cell's s attribute indexes. The single pass works because
// number formats and fonts stand before cellXfs in the part, so both are known when an xf refers
// to them.
QList<XlsxStyle> Styles(const QByteArray &xml) {
    QMap<int, QString> customFormats;
    QStringList fontColors;
    QList<XlsxStyle> styles;
    QXmlStreamReader reader(xml);
    QString section;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        const auto name = reader.name();
        const auto attributes = reader.attributes();
        if (name == QLatin1String("numFmt")) {
            customFormats[attributes.value("numFmtId").toInt()] = attributes.value("formatCode").toString();
        } else if (name == QLatin1String("fonts") || name == QLatin1String("cellXfs") ||
                   name == QLatin1String("cellStyleXfs") || name == QLatin1String("fills") ||
                   name == QLatin1String("borders")) {
            // Remembers the last container opened. The same element names occur in several of
            // them: xf also stands in cellStyleXfs, and color also in borders, and those must not
            // be taken.
            section = name.toString();
        } else if (name == QLatin1String("font") && section == QLatin1String("fonts")) {
            // Each font gets an entry at once, so one without a colour still keeps its place in
            // the numbering.
            fontColors << QString();
        } else if (name == QLatin1String("color") && section == QLatin1String("fonts") && !fontColors.isEmpty()) {
            // A theme colour has no rgb attribute and leaves the entry empty.
            fontColors.last() = attributes.value("rgb").toString();
        } else if (name == QLatin1String("xf") && section == QLatin1String("cellXfs")) {
            XlsxStyle style;
            style.numFmtId = attributes.value("numFmtId").toInt();
            // 49 is the built-in text format, which files do not spell out in numFmts. Other
            // built-in numbers get an empty code.
            style.numFmtCode = style.numFmtId == 49 ? QStringLiteral("@") : customFormats.value(style.numFmtId);
            const int font = attributes.value("fontId").toInt();
            style.fontColor = fontColors.value(font);
            styles << style;
        } else if (name == QLatin1String("alignment") && section == QLatin1String("cellXfs") && !styles.isEmpty()) {
            // The alignment is a child of its xf, so it belongs to the style added last.
            styles.last().horizontal = attributes.value("horizontal").toString();
        }
    }
    return styles;
}

// Takes the digits at the end: "B12" gives 12, and a reference without digits gives 0.
int RowOf(const QString &reference) {
    static const QRegularExpression digits(QStringLiteral("\\d+$"));
    return digits.match(reference).captured().toInt();
}

}  // namespace

XlsxWorkbook ReadXlsx(const QString &path) {
    XlsxWorkbook book;
    const QByteArray workbook = Member(path, QStringLiteral("xl/workbook.xml"));
    const QByteArray sheet = Member(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (workbook.isEmpty() || sheet.isEmpty()) return book;
    book.read = true;
    QXmlStreamReader names(workbook);
    while (!names.atEnd()) {
        names.readNext();
        if (names.isStartElement() && names.name() == QLatin1String("sheet")) {
            book.sheetNames << names.attributes().value("name").toString();
        }
    }
    const QStringList shared = SharedStrings(Member(path, QStringLiteral("xl/sharedStrings.xml")));
    const QList<XlsxStyle> styles = Styles(Member(path, QStringLiteral("xl/styles.xml")));

    QXmlStreamReader reader(sheet);
    QString reference;
    XlsxCell cell;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("c")) {
            reference = reader.attributes().value("r").toString();
            cell = XlsxCell();
            cell.type = reader.attributes().value("t").toString();
            // A cell without an s attribute gives 0 here and so takes style 0, the default of the
            // format. An index past the end gives an empty style.
            cell.style = styles.value(reader.attributes().value("s").toInt());
        } else if (reader.isStartElement() && (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t"))) {
            const QString text = reader.readElementText();
            // For type "s" the text is an index, so "0" stands for the first shared string.
            // Otherwise the text is appended, as an inline string may come in several t pieces.
            cell.value = cell.type == QLatin1String("s") ? shared.value(text.toInt()) : cell.value + text;
        } else if (reader.isEndElement() && reader.name() == QLatin1String("c")) {
            // Stored at the closing tag, so a cell with only a style and no value is recorded too
            // and counts towards lastRow.
            book.cells[reference] = cell;
            book.lastRow = std::max(book.lastRow, RowOf(reference));
        } else if (reader.isStartElement() && reader.name() == QLatin1String("mergeCell")) {
            book.merges << reader.attributes().value("ref").toString();
        }
    }
    return book;
}
