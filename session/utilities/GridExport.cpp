#include "session/utilities/GridExport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>

#include "grid/TExtStringGrid.h"

namespace tovan {

namespace {

const QString kExportDone = QStringLiteral("导出完毕！！");
const QString kReplaceQuestion = QStringLiteral("该文件已经存在，要替换掉吗？");
constexpr int kQuestionSeconds = 4;
constexpr int kDoneSeconds = 1;
// Pending window messages run at this pace rather than after every row: a new panel text and
// its repaint per row would cost more than the row itself on long lists.
constexpr int kEventIntervalMs = 40;

std::vector<ExportColumn> ColumnsOf(const TExtStringGrid &grid) {
    std::vector<ExportColumn> columns;
    for (int c = 0; c < grid.ColCount(); ++c) {
        const TColumnTitle &title = grid.Columns()[c].Title();
        columns.push_back({title.Caption().toStdString(), static_cast<std::uint32_t>(title.FontColor().rgb() & 0xFFFFFF)});
    }
    return columns;
}

}  // namespace

std::atomic<bool> &ExportCancelFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

ExportOutcome ExportGrid(const TExtStringGrid &grid, QLabel *panel, const QString &title, const QString &path,
                         const StatisticsFigures *figures) {
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    int row = 0;
    int rows = 0;
    // The panel text and pending messages are brought up to date at a steady pace and at the
    // last row; the cancel flag is read at every check.
    const auto letMessagesRun = [&](bool now) {
        if (!now && sinceEvents.elapsed() < kEventIntervalMs) return;
        if (panel && row > 0) panel->setText(QStringLiteral("正在导出数据：%1/%2").arg(row).arg(rows));
        QCoreApplication::processEvents();
        sinceEvents.restart();
    };
    ExportHooks hooks;
    hooks.showProgress = [&](int k, int n) {
        row = k;
        rows = n;
        if (panel && panel->isHidden()) panel->show();
    };
    hooks.cancelled = [&] {
        letMessagesRun(row == rows);
        return ExportCancelFlag().load();
    };
    return WriteWorkbook(path.toStdString(), title.toStdString(), ColumnsOf(grid), grid.CellStore(), hooks, figures);
}

QString WorkbookFileName(const QString &chosen) {
    // The file gets the extension that matches its content: a workbook under an ".xls" name
    // makes spreadsheet programs warn that it may be damaged.
    if (chosen.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) return chosen.chopped(4) + QStringLiteral(".xlsx");
    if (chosen.contains(QStringLiteral(".xls"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".xlsx");
}

void RunGridExport(const TExtStringGrid &grid, QLabel *panel, const ExportPrompts &prompts,
                   const StatisticsFigures *figures) {
    const QString chosen = prompts.chooseFile(QStringLiteral("报表"));
    if (chosen.isEmpty()) return;
    const QString path = WorkbookFileName(chosen);
    // The old file is replaced only once the new workbook is complete, so a failed export
    // leaves it as it was.
    if (QFile::exists(path) && !prompts.ask(kReplaceQuestion, kQuestionSeconds)) return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportOutcome outcome = ExportGrid(grid, panel, QStringLiteral("报表"), path, figures);
    if (panel) panel->hide();
    if (outcome.status == ExportStatus::Failed) {
        prompts.notify(QStringLiteral("导出失败：") + QString::fromStdString(outcome.error), 0);
    } else {
        prompts.notify(kExportDone, kDoneSeconds);
    }
    QApplication::restoreOverrideCursor();
}

QString ChooseExportFile(QWidget *parent, const QString &suggestedName) {
    return QFileDialog::getSaveFileName(parent, QString(), suggestedName, QStringLiteral("EXCEL 文件 (*.xlsx)"));
}

}  // namespace tovan
