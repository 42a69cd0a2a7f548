/*
 * Configures a QPrinter for either a real printer or a PDF file and lets the renderer paint a
 * report on it. Both entry points set the output target first, then take page size, margins and
 * names from the report, then paint. An empty string is passed up on success, and any failure
 * comes back as a message naming the printer or the output file.
 */
#include "cashier/printing/ReportPrinter.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "cashier/printing/ReportRenderer.h"

namespace tovan {

namespace {

void applyPage(QPrinter &printer, const Report &report) {
    const PageLayout &p = report.page;
    // ExactMatch keeps an unusual size such as 80 x 297 mm from being replaced by a similar
    // standard paper size.
    const QPageSize size(QSizeF(p.widthMm, p.heightMm), QPageSize::Millimeter, report.name(),
                         QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                      QMarginsF(p.leftMm, p.topMm, p.rightMm, p.bottomMm), QPageLayout::Millimeter));
    printer.setCopyCount(1);
    printer.setDocName(report.name());
}

QString paint(QPrinter &printer, Report &report) {
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("打印机无法开始打印: %1").arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                                     : printer.printerName());
    painter.setRenderHint(QPainter::Antialiasing);
    // The resolution turns layout pixels into device dots: at 1200 dots per inch one layout pixel
    // becomes 12.5 dots.
    const bool allPages = RenderReport(report, painter, printer.resolution(), [&] { return printer.newPage(); });
    // The painter is ended before the checks, even after a failed page, so that its own result and
    // the final printer state both count.
    const bool ended = painter.end();
    if (!allPages || !ended || printer.printerState() == QPrinter::Error)
        return QStringLiteral("打印失败: %1").arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                            : printer.printerName());
    return {};
}

}  // namespace

QPrinterInfo ChoosePrinter(const QString &printerName) {
    if (!printerName.isEmpty()) {
        const QPrinterInfo named = QPrinterInfo::printerInfo(printerName);
        if (!named.isNull()) return named;
    }
    return QPrinterInfo::defaultPrinter();
}

QString PrintReport(Report &report, const QString &printerName, const QString &jobTitle) {
    const QPrinterInfo target = ChoosePrinter(printerName);
    if (target.isNull()) return QStringLiteral("没有可用的打印机");
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    applyPage(printer, report);
    // This must follow applyPage, which sets the document name to the report's name.
    if (!jobTitle.isEmpty()) printer.setDocName(jobTitle);
    return paint(printer, report);
}

QString WriteReportPdf(Report &report, const QString &path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    applyPage(printer, report);
    return paint(printer, report);
}

}  // namespace tovan
