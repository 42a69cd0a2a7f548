#pragma once
// The shift report on its two layouts: QuickRep1 (80 mm) and QuickRep58 (58 mm).
#include <QString>
#include <QStringList>

#include <memory>

#include "cashier/printing/Report.h"
#include "orders/handover/HandoverFigures.h"

namespace tovan {

inline const QString kShiftReportTitle = QStringLiteral("交班单");
// The detail band's height without custom types, and what each printed type adds.
inline constexpr int kShiftDetailHeight80 = 324, kShiftCustomHeight80 = 125;
inline constexpr int kShiftDetailHeight58 = 262, kShiftCustomHeight58 = 100;

std::unique_ptr<Report> DesignShiftReport80();
std::unique_ptr<Report> DesignShiftReport58();

struct ShiftReportValues {
    QString shopName;
    QString header;          // handover date and id
    QString time1, time2;
    QString printTime;       // "YYYY-MM-DD HH:mm:ss"
    HandoverFigures figures;
    QStringList customTypes; // the first two
    QString cashier;
    QString station;         // the line is left out when empty
};

// Fills either layout (`narrow`: the 58 mm one, whose custom-type names carry a "B").
void FillShiftReport(Report &report, const ShiftReportValues &values, bool narrow);

}  // namespace tovan
