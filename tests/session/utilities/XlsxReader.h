#pragma once
// Reads back what the export wrote: the workbook is a zip of XML parts, unpacked with unzip
// and read with Qt's XML reader.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct XlsxStyle {
    int numFmtId = 0;
    QString numFmtCode;   // "@" for text, whether built in (49) or custom
    QString horizontal;   // alignment, empty for general
    QString fontColor;    // "FFRRGGBB", empty when the font has none
};

struct XlsxCell {
    QString value;  // the text, shared strings resolved
    QString type;   // "s", "inlineStr", "str", "" (number or blank)
    XlsxStyle style;
};

struct XlsxWorkbook {
    bool read = false;
    QStringList sheetNames;
    QMap<QString, XlsxCell> cells;  // first sheet, by reference ("A1")
    QStringList merges;             // "A1:A2", in file order
    int lastRow = 0;                // highest row number holding a cell
};

XlsxWorkbook ReadXlsx(const QString &path);
