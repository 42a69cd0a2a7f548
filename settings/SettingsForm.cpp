/*
 * Judges the answer to the maintenance prompt and translates stored settings into what the page's
 * fields show. Texts are copied as they are, while choices go through ChoicePosition.
 */
#include "settings/SettingsForm.h"

#include <algorithm>

#include "platform/DeployPassword.h"
#include "session/LocalFiles.h"

namespace tovan {

MaintenanceAnswer JudgeMaintenanceAnswer(const QString &maintenanceHash, const QString &answer) {
    // Tested before the hash, so an empty answer counts as cancelled and never as wrong.
    if (answer.isEmpty())
        return MaintenanceAnswer::Cancelled;
    return platform::VerifyDeployPassword(maintenanceHash, answer) ? MaintenanceAnswer::Open : MaintenanceAnswer::Wrong;
}

int ChoicePosition(const QString &setting, int items, int offset) {
    const auto number = WholeNumber(setting);
    if (!number)
        return 0;
    // With 2 items and offset 1, "1" gives 0, "2" gives 1 and "5" is held at 1. The clamp needs at
    // least one item.
    return std::clamp(*number - offset, 0, items - 1);
}

SettingsPageValues ShownSettings(const AppSettings &s, const ProgramFolder &folder) {
    SettingsPageValues v;
    v.Station = s.Station;
    v.DisplayModeIndex = ChoicePosition(s.DisplayMode, 2, 1);
    v.PrintFormatIndex = ChoicePosition(s.PrintFormat, 2);
    v.PrinterName = s.PrinterName;
    v.ShiftModeIndex = ChoicePosition(s.ShiftMode, 2);
    v.RefundCopies = s.RefundCopies;
    v.SuccessPopupSeconds = s.SuccessPopupSeconds;
    v.InvoiceQrMode = s.InvoiceQrMode;
    v.InvoiceQrDays = s.InvoiceQrDays;
    v.InvoiceTip = s.InvoiceTip;
    v.ShowInvoiceRemarkIndex = ChoicePosition(s.ShowInvoiceRemark, 2);
    v.DefaultInvoiceRemark = s.DefaultInvoiceRemark;
    v.PartnerStoreNo = s.PartnerStoreNo;
    v.InvoicePassword = s.InvoicePassword;
    v.RefundPassword = RefundPassword(folder).value_or(QString());
    return v;
}

}  // namespace tovan
