#pragma once
// Puts a report on paper: one copy, no preview and no dialog, on the printer named by the
// setting or else the default printer. Failures come back as text; the caller shows
// "PRINT:" followed by it and keeps the business operation that led to the print.
#include <QPrinterInfo>
#include <QString>

#include "cashier/printing/Report.h"

namespace tovan {

inline const QString kPrintErrorPrefix = QStringLiteral("PRINT:");

// The installed printer whose name equals `printerName`; the default printer when the name
// is empty or no installed printer has it. Null when the system has no printer at all.
QPrinterInfo ChoosePrinter(const QString &printerName);

// Empty on success, else what went wrong.
QString PrintReport(Report &report, const QString &printerName, const QString &jobTitle = {});

// The report as a PDF file written by the printing system's own PDF output (same page
// size, margins and painting as a printed copy). Empty on success, else what went wrong.
QString WriteReportPdf(Report &report, const QString &path);

}  // namespace tovan
