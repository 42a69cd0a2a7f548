#pragma once

#include "request/DeploySettings.h"
#include "request/Signing.h"
#include "platform/ProgramFolder.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tovan {

// Edition of the program, chosen once from the marker files V.kvx and M.kvx.
struct EditionInfo {
    int Edition = 56;
    QString EditionVersion = QStringLiteral("1.00.27");
    QString Caption = QStringLiteral("松溪发票版");
};
inline constexpr int kTongwanEdition = 49;

EditionInfo ChooseEdition(const ProgramFolder &folder);

// The settings record: filled once at start from InfoLog.ini, setup.ini and the .kvx files, and
// from the deployment settings (deploy.ini). Only SaveSettings changes it afterwards.
struct AppSettings {
    QString ServiceBase;
    QString AlipayBase;
    QString VipCardBase;
    QString InvoicePage;

    // setup.ini, in line order
    QString Station;
    QString DisplayMode = QStringLiteral("1");
    QString PrintFormat = QStringLiteral("0");
    QString PrinterName;
    QString ShiftMode = QStringLiteral("0");
    QString RefundCopies = QStringLiteral("0");
    QString SuccessPopupSeconds = QStringLiteral("2");
    QString InvoiceQrMode = QStringLiteral("0");
    QString InvoiceQrDays = QStringLiteral("0");
    QString InvoiceTip;
    QString ShowInvoiceRemark = QStringLiteral("0");
    QString DefaultInvoiceRemark;
    QString PartnerStoreNo;
    QString InvoicePassword;   // plain; setup.ini holds it protected

    QString PointsPage;
    QStringList RechargeStores;
    QStringList RefundReasons;
    QStringList RechargePresets;   // up to six amounts as text, empty ones included; empty list: none
    int RelatedNoMax = 0;
    int RelatedNoMin = 0;
    int SlipLeftOffset = 0;
    int RefundWindowHours = 1;

    EditionInfo Edition;

    // From deploy.ini: keys, hosts, link tables, password hashes, service phone.
    DeploySettings Deploy;
    QString MaintenancePassword;   // Argon2id string
    QString ServicePhone;
};

// The one record of this run.
AppSettings &Settings();

// The signing context of every signed request: the deployment's keys and the payment service as
// the fallback base; `debugLog` receives the signing lines while the login window's log is on.
SigningContext RequestSigning(const AppSettings &settings, DebugLog *debugLog = nullptr);

// Reads deploy.ini of the folder into the record. Gives the reason when the file is missing or wrong.
std::optional<QString> LoadDeployment(AppSettings &settings, const ProgramFolder &folder);

// Fills the record from the folder's files; true when InfoLog.ini exists and its first line could
// be read. Never fails otherwise: missing or malformed files leave their defaults.
bool LoadSettings(AppSettings &settings, const ProgramFolder &folder);
bool LoadSettings();

// What the settings page hands over to be saved: texts as entered, choices as positions.
struct SettingsPageValues {
    QString Station;
    int DisplayModeIndex = 0;     // written as position + 1
    int PrintFormatIndex = 0;
    QString PrinterName;
    int ShiftModeIndex = 0;
    QString RefundCopies;
    QString SuccessPopupSeconds;
    QString InvoiceQrMode;
    QString InvoiceQrDays;
    QString InvoiceTip;
    int ShowInvoiceRemarkIndex = 0;
    QString DefaultInvoiceRemark;
    QString PartnerStoreNo;
    QString InvoicePassword;
    QString RefundPassword;       // empty removes TKMM.KVX
};

// Writes setup.ini anew, removes PRINTNAME.kvx and PRINT58.kvx, writes or removes TKMM.KVX, and
// takes the invoice values into the record at once. Write errors are ignored: the program
// restarts afterwards in any case.
void SaveSettings(AppSettings &settings, const ProgramFolder &folder, const SettingsPageValues &values);

// The refund password of TKMM.KVX (unprotected), or nothing while the file does not exist.
std::optional<QString> RefundPassword(const ProgramFolder &folder);

}  // namespace tovan
