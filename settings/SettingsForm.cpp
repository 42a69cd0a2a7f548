/*
 * Turns stored settings into the values and list positions the settings page shows, and judges the
 * answer given to the maintenance prompt.
 */
#include "settings/SettingsForm.h"

#include "platform/DeployPassword.h"
#include "session/LocalFiles.h"

namespace tovan {

MaintenanceAnswer JudgeMaintenanceAnswer(const QString &maintenanceHash, const QString &answer) {
    if (answer.isEmpty())
        return MaintenanceAnswer::Cancelled;
    return platform::VerifyDeployPassword(maintenanceHash, answer) ? MaintenanceAnswer::Open : MaintenanceAnswer::Wrong;
}

// Setting "2" with offset 1 gives position 1; text that WholeNumber cannot read gives 0, with no
// offset applied.
int ChoicePosition(const QString &setting, int offset) {
    const auto number = WholeNumber(setting);
    return number ? *number - offset : 0;
}

// A negative index means nothing is selected; the position shown before then stands.
int ChosenPosition(int itemIndex, int shownPosition) { return itemIndex >= 0 ? itemIndex : shownPosition; }

SettingsPageValues ShownSettings(const AppSettings &s, const ProgramFolder &folder) {
    SettingsPageValues v;
    v.Station = s.Station;
    v.DisplayModeIndex = ChoicePosition(s.DisplayMode, 1);
    v.PrintFormatIndex = ChoicePosition(s.PrintFormat);
    v.PrinterName = s.PrinterName;
    v.ShiftModeIndex = ChoicePosition(s.ShiftMode);
    v.RefundCopies = s.RefundCopies;
    v.SuccessPopupSeconds = s.SuccessPopupSeconds;
    v.InvoiceQrMode = s.InvoiceQrMode;
    v.InvoiceQrDays = s.InvoiceQrDays;
    v.InvoiceTip = s.InvoiceTip;
    v.ShowInvoiceRemarkIndex = ChoicePosition(s.ShowInvoiceRemark);
    v.DefaultInvoiceRemark = s.DefaultInvoiceRemark;
    v.PartnerStoreNo = s.PartnerStoreNo;
    v.InvoicePassword = s.InvoicePassword;
    // This value comes from the program folder, not from the settings; when none is there the
    // field is empty.
    v.RefundPassword = RefundPassword(folder).value_or(QString());
    return v;
}

}  // namespace tovan
