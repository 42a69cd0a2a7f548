#pragma once
// Export of a list grid to a spreadsheet file: the grid side of the workbook writer and the
// export procedure of the list pages (save dialog, replace question, closing notice).
#include <QString>
#include <atomic>
#include <functional>

#include "session/utilities/WorkbookExport.h"

class QLabel;
class QWidget;
class TExtStringGrid;

namespace tovan {

// Set by the exit dialog's quit choice; an export in progress stops at its next check.
std::atomic<bool> &ExportCancelFlag();

// Writes the grid's titles (with their font colours) and data rows to `path`, and the chart of
// `figures` beside them when given. The progress panel, when given, is shown and carries
// "正在导出数据：k/n"; it stays shown afterwards.
ExportOutcome ExportGrid(const TExtStringGrid &grid, QLabel *panel, const QString &title, const QString &path,
                         const StatisticsFigures *figures = nullptr);

// What the export procedure asks and tells the cashier; the windows plug the message dialog in.
struct ExportPrompts {
    // The save dialog proposing `suggestedName`; an empty result means cancelled.
    std::function<QString(const QString &suggestedName)> chooseFile;
    // A yes/no question that closes itself after `closeSeconds` as no; true for yes.
    std::function<bool(const QString &question, int closeSeconds)> ask;
    // A notice with one button, closing itself after `closeSeconds` (0: stays until closed).
    std::function<void(const QString &text, int closeSeconds)> notify;
};

// The chosen name as a workbook's: ".xls" at its end becomes ".xlsx", and a name that holds no
// ".xls" gets ".xlsx".
QString WorkbookFileName(const QString &chosen);

// The export procedure: save dialog with "报表", extension, replace question, hourglass
// cursor, the export, then the panel hidden and "导出完毕！！" (or why the file could not be
// written). A statistics grid hands the figures of its chart, which the workbook shows too.
void RunGridExport(const TExtStringGrid &grid, QLabel *panel, const ExportPrompts &prompts,
                   const StatisticsFigures *figures = nullptr);

// The platform's save dialog for a workbook, owned by `parent`.
QString ChooseExportFile(QWidget *parent, const QString &suggestedName);

}  // namespace tovan
