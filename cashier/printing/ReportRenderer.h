#pragma once
// Paints a report on any paint device: printers and PDF writers page by page, images for
// looking at a layout.
#include <QFont>
#include <QImage>
#include <QPainter>

#include <functional>
#include <vector>

#include "cashier/printing/Report.h"

namespace tovan {

// Runs the report's and bands' hooks and paints every enabled band once, top to bottom.
// `painter` is active on a device of `dotsPerInch`, its origin at the page's top-left
// printable corner. A band that does not fit on the rest of the page starts a new one
// through `newPage`, which returns false when the device can take no further page.
// Returns false when a page could not be started.
bool RenderReport(Report &report, QPainter &painter, double dotsPerInch, const std::function<bool()> &newPage);

// The face a report label of `font` is painted in.
QFont FontFor(const ReportFont &font);

// The report's pages as white images of the page size at `dotsPerInch`.
std::vector<QImage> RenderReportToImages(Report &report, double dotsPerInch = 96.0);

}  // namespace tovan
