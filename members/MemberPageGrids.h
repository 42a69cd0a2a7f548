#pragma once
// What the member page and the member query window share about their lists: the grid with its
// titles, filling it from rows, applying a column layout, and the export of a list through the
// spreadsheet export with the message dialog above `owner`.
#include <QLabel>
#include <QRect>
#include <QStringList>

#include <functional>
#include <vector>

#include "grid/StatisticsFigures.h"
#include "grid/TExtStringGrid.h"
#include "members/MemberBill.h"

namespace tovan {

TExtStringGrid *MakeMemberGrid(QWidget *parent, const QString &name, const QStringList &titles, const QRect &place);
// Emptied to its title row, then one row per entry (one empty row when there is none).
void FillMemberGrid(TExtStringGrid &grid, const std::vector<QStringList> &rows);
// Titles, widths and shown columns of a layout.
void ApplyColumnLayout(TExtStringGrid &grid, const ColumnLayout &layout);
// The panel that shows the export's progress; hidden until an export runs.
QLabel *MakeExportPanel(QWidget *parent, const QRect &place);
// The save dialog, the replace question and the closing notice, all above `owner`. A page of the
// main window gives `stayOnTop`, the main window's own switch of its always-on-top place: off
// while the save dialog is open, on again afterwards (a dialog owner gives none). A totals list
// hands the figures of its chart, which the workbook shows too.
void ExportMemberGrid(const TExtStringGrid &grid, QLabel *panel, QWidget &owner,
                      const std::function<void(bool)> &stayOnTop = {}, const StatisticsFigures *figures = nullptr);

}  // namespace tovan
