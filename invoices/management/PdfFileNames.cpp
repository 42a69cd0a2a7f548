/*
 * Builds the file names under which invoice PDFs are saved and the text that closes a bulk
 * download.
 */
#include "invoices/management/PdfFileNames.h"

#include <QDir>

namespace tovan::invoices {

QString PdfFileName(const QString &order) {
    QString name;
    for (const QChar c : order) name += c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control ? QLatin1Char('_') : c;
    // Comes after the separators are replaced and before the suffix is added: "../7" is first
    // ".._7", then "__7", and leaves as "__7.pdf". An empty order gives ".pdf".
    name.replace(QStringLiteral(".."), QStringLiteral("_"));
    return name + QStringLiteral(".pdf");
}

QString PdfPathIn(const QString &folder, const QString &order) { return QDir(folder).filePath(PdfFileName(order)); }

QString ChosenPdfName(const QString &chosen) {
    return chosen.contains(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".pdf");
}

QString BulkDownloadSummary(int successes, int failures) {
    if (successes + failures == 0) return QStringLiteral("没有需要下载的文件!");
    return QStringLiteral("文件下载成功 %1,失败%2 !").arg(successes).arg(failures);
}

}  // namespace tovan::invoices
