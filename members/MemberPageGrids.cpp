#include "members/MemberPageGrids.h"

#include "cashier/Controls.h"
#include "session/tF_dialogbox.h"
#include "session/utilities/GridExport.h"

namespace tovan {

TExtStringGrid *MakeMemberGrid(QWidget *parent, const QString &name, const QStringList &titles, const QRect &place) {
    auto *grid = new TExtStringGrid(parent);
    grid->setObjectName(name);
    grid->setGeometry(place);
    grid->SetColCount(static_cast<int>(titles.size()));
    grid->SetRowCount(2);
    grid->SetOptions(grid->Options() | TExtStringGrid::goRowSelect);
    for (int c = 0; c < titles.size(); ++c) grid->Columns()[c].Title().SetCaption(titles[c]);
    return grid;
}

void FillMemberGrid(TExtStringGrid &grid, const std::vector<QStringList> &rows) {
    grid.setUpdatesEnabled(false);
    // Cutting back to the title row first drops the old entries, since a short row overwrites only
    // its own columns. Three entries then give 4 rows, none gives 2.
    grid.SetRowCount(1);
    grid.SetRowCount(std::max<int>(static_cast<int>(rows.size()), 1) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < std::min<int>(static_cast<int>(rows[r].size()), grid.ColCount()); ++c)
            grid.SetCells(c, static_cast<int>(r) + 1, rows[r][c]);
    grid.setUpdatesEnabled(true);
}

void ApplyColumnLayout(TExtStringGrid &grid, const ColumnLayout &layout) {
    // `widths` and `shown` are indexed by title, so each needs at least as many entries as are
    // used here.
    for (int c = 0; c < std::min<int>(static_cast<int>(layout.titles.size()), grid.ColCount()); ++c) {
        auto &column = grid.Columns()[c];
        column.Title().SetCaption(layout.titles[c]);
        column.SetWidth(layout.widths[static_cast<size_t>(c)]);
        column.SetVisible(layout.shown[static_cast<size_t>(c)]);
    }
}

QLabel *MakeExportPanel(QWidget *parent, const QRect &place) {
    QLabel *panel = Label(parent, QStringLiteral("TransPanel1"), QString(), place);
    panel->setAlignment(Qt::AlignCenter);
    panel->setStyleSheet(QStringLiteral("background:#fff8dc;border:1px solid #d0b060;"));
    panel->hide();
    return panel;
}

void ExportMemberGrid(const TExtStringGrid &grid, QLabel *panel, QWidget &owner,
                      const std::function<void(bool)> &stayOnTop, const StatisticsFigures *figures) {
    QWidget &window = *owner.window();
    const auto keepOnTop = [&stayOnTop](bool onTop) {
        if (stayOnTop) stayOnTop(onTop);
    };
    ExportPrompts prompts;
    prompts.chooseFile = [&window, &keepOnTop](const QString &suggested) {
        keepOnTop(false);
        const QString chosen = ChooseExportFile(&window, suggested);
        keepOnTop(true);
        return chosen;
    };
    prompts.ask = [&window](const QString &question, int seconds) {
        return ShowMessageBox(question, 2, seconds, &window) == 1;
    };
    prompts.notify = [&window](const QString &text, int seconds) { ShowMessageBox(text, 1, seconds, &window); };
    RunGridExport(grid, panel, prompts, figures);
    keepOnTop(true);
    window.raise();
    window.activateWindow();
}

}  // namespace tovan
