#pragma once
// File names of downloaded invoice PDFs. The order number comes from the service, so it is made
// into a plain file name first: a name that holds "/", "\" or ".." never leads out of the folder.
#include <QString>

namespace tovan::invoices {

// The order number as one file name with ".pdf": path separators, control characters and every
// ".." become "_".
QString PdfFileName(const QString &order);

// The file in `folder` for an order; always directly inside the folder.
QString PdfPathIn(const QString &folder, const QString &order);

// A save dialog's chosen name, with ".pdf" appended unless it holds it already.
QString ChosenPdfName(const QString &chosen);

// The closing notice of 全部下载: nothing counted, or the successes and failures.
QString BulkDownloadSummary(int successes, int failures);

}  // namespace tovan::invoices
