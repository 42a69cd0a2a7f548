#pragma once
// Helpers of the printing tests: a layout's text as the PDF that the printing system
// writes for it, and its pages as images.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QStringList>

#include <cmath>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "cashier/printing/Report.h"
#include "cashier/printing/ReportPrinter.h"
#include "cashier/printing/ReportRenderer.h"

namespace tovan::test {

// The PDF's text map sends an ideograph whose glyph is shared with a radical (金, 方, 门,
// 一 ...) to the radical's code point; this puts the ideographs back.
inline QString WithIdeographs(const QString &text) {
    static const QHash<QChar, QChar> back = [] {
        QHash<QChar, QChar> map;
        for (bool bold : {false, true}) {
            QFont font(QStringLiteral("Noto Sans CJK SC"));
            font.setBold(bold);
            const QRawFont raw = QRawFont::fromFont(font);
            QHash<quint32, QChar> ideographByGlyph;
            for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) {
                const QChar ch(c);
                const auto glyphs = raw.glyphIndexesForString(QString(ch));
                if (!glyphs.isEmpty() && glyphs[0] != 0 && !ideographByGlyph.contains(glyphs[0]))
                    ideographByGlyph.insert(glyphs[0], ch);
            }
            for (char16_t c = 0x2E80; c <= 0x2FDF; ++c) {
                const auto glyphs = raw.glyphIndexesForString(QString(QChar(c)));
                if (!glyphs.isEmpty() && ideographByGlyph.contains(glyphs[0]))
                    map.insert(QChar(c), ideographByGlyph.value(glyphs[0]));
            }
        }
        return map;
    }();
    QString out = text;
    for (QChar &c : out)
        if (back.contains(c)) c = back.value(c);
    return out;
}

// The text pdftotext reads from a PDF (with its layout, so one printed line is one text line).
inline QString PdfFileText(const QString &pdf) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!tool.waitForFinished(30000)) return QStringLiteral("pdftotext did not finish");
    return WithIdeographs(QString::fromUtf8(tool.readAllStandardOutput()));
}

// Prints `report` to a PDF in `dir` and gives back its text.
inline QString PdfText(Report &report, const QTemporaryDir &dir, const QString &stem) {
    const QString pdf = dir.filePath(stem + QStringLiteral(".pdf"));
    const QString error = WriteReportPdf(report, pdf);
    if (!error.isEmpty()) return QStringLiteral("PDF ERROR ") + error;
    return PdfFileText(pdf);
}

// pdfinfo's "Page size:" value in points, e.g. "226.49 x 391.46 pts".
inline QString PdfPageSize(const QString &pdf) {
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {pdf});
    if (!tool.waitForFinished(30000)) return {};
    for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Page size:"))) return line.mid(10).trimmed();
    return {};
}

// Whether pdfinfo's page size is the page of `widthMm` x `heightMm`; the PDF writer
// rounds its media box to whole points.
inline bool SamePageSize(const QString &pageSize, double widthMm, double heightMm) {
    const QStringList parts = pageSize.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 3) return false;
    const double width = parts[0].toDouble(), height = parts[2].toDouble();
    return std::abs(width - widthMm / 25.4 * 72.0) < 1.0 && std::abs(height - heightMm / 25.4 * 72.0) < 1.0;
}

}  // namespace tovan::test
