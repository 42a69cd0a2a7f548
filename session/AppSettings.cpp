/*
 * Moves settings between the program folder's files and one AppSettings record. LoadDeployment has
 * to run before LoadSettings, because the default member card and invoice addresses are built from
 * the deployment hosts; the record's edition must be set by then too, as it decides the refund
 * window. LoadSettings reads the files in a fixed order, so that later ones override earlier
 * values. SaveSettings writes the files anew but updates just part of the record.
 */
#include "session/AppSettings.h"

#include "session/LocalFiles.h"
#include "platform/SecretStore.h"
#include "request/exchange/HttpSettings.h"

#include <QDir>
#include <QFile>

namespace tovan {

namespace {

// The order is the file format: SaveSettings joins label i to value i, while loadSetup goes by
// line number and ignores the label text. A new entry belongs at the end, with a matching value
// and take call.
const QStringList kSetupLabels = {
    QStringLiteral("站点信息="),       QStringLiteral("显示模式="),         QStringLiteral("打印格式="),
    QStringLiteral("打印机名称="),     QStringLiteral("交班模式="),         QStringLiteral("退款打单数量="),
    QStringLiteral("支付成功弹框时间="), QStringLiteral("发票二维码的方式="), QStringLiteral("发票二维码有效期="),
    QStringLiteral("发票温馨提示="),   QStringLiteral("是否显示发票备注框="), QStringLiteral("默认发票备注="),
    QStringLiteral("云舟门店编号="),   QStringLiteral("开票**="),
};

// Removes repeated slashes too, so "host//" joined to a path that starts with a slash has a single
// one between them.
QString withoutTrailingSlash(QString host) {
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}

QString firstLine(const QStringList &lines) {
    return lines.isEmpty() ? QString() : lines.first();
}

// Also normalises the number: " 07 " becomes "7", while "abc" or an empty text gives the fallback.
QString wholeNumberOr(const QString &text, const QString &fallback) {
    const auto number = WholeNumber(text);
    return number ? QString::number(*number) : fallback;
}

// "^^" stands for a line break in the file; the tip always ends with one.
QString normalisedInvoiceTip(QString tip) {
    // "a^^b" becomes "a##b##"; an empty tip stays empty.
    tip.replace(QStringLiteral("^^"), QStringLiteral("##"));
    if (!tip.isEmpty() && !tip.endsWith(QStringLiteral("##")))
        tip += QStringLiteral("##");
    return tip;
}

// A value is one line of the file: a line break typed or pasted into it would move every later line.
QString oneLine(QString value) {
    // The pair goes first, so that CR LF becomes one space and not two.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

QStringList rechargePresets(QString value) {
    QStringList presets;
    if (value.isEmpty())
        return presets;
    // The closing comma lets the loop treat the last amount like the others and guarantees that
    // indexOf finds one. "50,,100" gives "50", an empty entry and "100"; "50," gives one entry.
    if (!value.endsWith(u','))
        value += u',';
    while (!value.isEmpty()) {
        const qsizetype comma = value.indexOf(u',');
        // Amounts after the sixth are still cut off the text, so the loop ends, but they are not
        // kept.
        if (presets.size() < 6)
            presets << value.left(comma);
        value.remove(0, comma + 1);
    }
    return presets;
}

void loadRelatedNumberLimits(AppSettings &s, const QStringList &lines) {
    // The first line is the maximum, the second the minimum. Without a readable maximum it becomes
    // 14 and the minimum keeps its former value; a file holding just "20" gives maximum 20 and
    // minimum 14.
    const auto max = lines.size() >= 1 ? WholeNumber(lines.at(0)) : std::nullopt;
    if (!max) {
        s.RelatedNoMax = 14;
        return;
    }
    s.RelatedNoMax = *max;
    const auto min = lines.size() >= 2 ? WholeNumber(lines.at(1)) : std::nullopt;
    s.RelatedNoMin = min.value_or(14);
}

void loadSetup(AppSettings &s, const ProgramFolder &folder) {
    // Every field of setup.ini goes back to its default first, so a missing file or a short one
    // can't leave values of an earlier load behind.
    const AppSettings defaults;
    s.Station = defaults.Station;
    s.DisplayMode = defaults.DisplayMode;
    s.PrintFormat = defaults.PrintFormat;
    s.PrinterName = defaults.PrinterName;
    s.ShiftMode = defaults.ShiftMode;
    s.RefundCopies = defaults.RefundCopies;
    s.SuccessPopupSeconds = defaults.SuccessPopupSeconds;
    s.InvoiceQrMode = defaults.InvoiceQrMode;
    s.InvoiceQrDays = defaults.InvoiceQrDays;
    s.InvoiceTip = defaults.InvoiceTip;
    s.ShowInvoiceRemark = defaults.ShowInvoiceRemark;
    s.DefaultInvoiceRemark = defaults.DefaultInvoiceRemark;
    s.PartnerStoreNo = defaults.PartnerStoreNo;
    s.InvoicePassword = defaults.InvoicePassword;

    const auto lines = ReadLines(folder.FilePath(QStringLiteral("setup.ini")));
    if (!lines)
        return;
    // A missing line keeps the default, but a line with nothing after "=" empties the field.
    const auto take = [&](int number, QString &field) {
        if (const auto value = LineValueAt(*lines, number))
            field = *value;
    };
    take(1, s.Station);
    take(2, s.DisplayMode);
    take(3, s.PrintFormat);
    take(4, s.PrinterName);
    take(5, s.ShiftMode);
    take(6, s.RefundCopies);
    take(7, s.SuccessPopupSeconds);
    // take may have replaced the default with an empty or non-numeric text; this puts "2" back.
    s.SuccessPopupSeconds = wholeNumberOr(s.SuccessPopupSeconds, QStringLiteral("2"));
    take(8, s.InvoiceQrMode);
    s.InvoiceQrMode = wholeNumberOr(s.InvoiceQrMode, QStringLiteral("0"));
    take(9, s.InvoiceQrDays);
    s.InvoiceQrDays = wholeNumberOr(s.InvoiceQrDays, QStringLiteral("0"));
    take(10, s.InvoiceTip);
    s.InvoiceTip = normalisedInvoiceTip(s.InvoiceTip);
    take(11, s.ShowInvoiceRemark);
    take(12, s.DefaultInvoiceRemark);
    take(13, s.PartnerStoreNo);
    take(14, s.InvoicePassword);
    const platform::SecretStore secrets;
    // A password written into the file by hand (an installation's template) is protected at once.
    if (!s.InvoicePassword.isEmpty() && !platform::SecretStore::IsProtected(s.InvoicePassword) && lines->size() >= 14) {
        const QString protectedPassword = secrets.Protect(s.InvoicePassword);
        QStringList rewritten = *lines;
        QString &line = rewritten[13];
        // The label up to the first "=" is kept. When there is no "=" or Protect gives nothing,
        // the file stays as it was; either way the record already holds the plain password, so
        // Unprotect is skipped.
        if (!protectedPassword.isEmpty() && line.contains(u'=')) {
            line = line.left(line.indexOf(u'=') + 1) + protectedPassword;
            WriteLines(folder.FilePath(QStringLiteral("setup.ini")), rewritten);
        }
        return;
    }
    s.InvoicePassword = secrets.Unprotect(s.InvoicePassword);
}

int refundWindowHours(const AppSettings &s, const ProgramFolder &folder) {
    if (s.Edition.Edition == kTongwanEdition)
        return 1;
    const auto lines = ReadLines(folder.FilePath(QStringLiteral("TKSJ.KVX")));
    const auto hours = lines ? WholeNumber(firstLine(*lines)) : std::nullopt;
    // Hours outside 1 to 24 count as unset: "24" is taken, while "0", "48" or a missing file gives
    // 1.
    return hours && *hours >= 1 && *hours <= 24 ? *hours : 1;
}

}  // namespace

// V.kvx wins when both marker files exist; with neither, the defaults of EditionInfo apply.
EditionInfo ChooseEdition(const ProgramFolder &folder) {
    if (folder.Has(QStringLiteral("V.kvx")))
        return {35, QStringLiteral("4.00.48"), QStringLiteral("标准版")};
    if (folder.Has(QStringLiteral("M.kvx")))
        return {kTongwanEdition, QStringLiteral("1.00.38"), QStringLiteral("桐湾版")};
    return {};
}

AppSettings &Settings() {
    static AppSettings settings;
    return settings;
}

std::optional<QString> LoadDeployment(AppSettings &settings, const ProgramFolder &folder) {
    const QString path = folder.FilePath(QStringLiteral("deploy.ini"));
    try {
        // The assignment happens after a successful read, so an exception leaves the former
        // deployment settings in place.
        settings.Deploy = LoadDeploySettings(QFile::encodeName(path).toStdString());
    } catch (const std::exception &error) {
        return QString::fromStdString(error.what());
    }
    // The service's certificates are checked against the system store and, when deploy.ini names
    // one, an extra CA bundle in the program folder; a bundle that can't be used stops the start.
    const QString caFile = QString::fromStdString(settings.Deploy.service.caFile);
    // A relative name is resolved against the program folder. An empty one stays empty, which
    // makes SetExtraCaFile drop any earlier bundle.
    const QString caPath = caFile.isEmpty() || QDir::isAbsolutePath(caFile) ? caFile : folder.FilePath(caFile);
    if (const auto problem = SetExtraCaFile(caPath))
        return path + QStringLiteral(": [service] ca_file: ") + *problem;
    settings.MaintenancePassword = QString::fromStdString(settings.Deploy.passwords.maintenance);
    settings.ServicePhone = QString::fromStdString(settings.Deploy.service.phone);
    return std::nullopt;
}

bool LoadSettings(AppSettings &s, const ProgramFolder &folder) {
    if (const auto lines = ReadLines(folder.FilePath(QStringLiteral("shop.kvx"))))
        s.RechargeStores = *lines;
    if (const auto lines = ReadLines(folder.FilePath(QStringLiteral("reason.kvx"))))
        s.RefundReasons = *lines;
    if (folder.Has(QStringLiteral("JF.kvx"))) {
        const auto lines = ReadLines(folder.FilePath(QStringLiteral("JF.kvx")));
        s.PointsPage = lines ? firstLine(*lines) : QString();
    }
    if (folder.Has(QStringLiteral("fpnew.kvx")))
        loadRelatedNumberLimits(s, ReadLines(folder.FilePath(QStringLiteral("fpnew.kvx"))).value_or(QStringList()));
    if (const auto lines = ReadLines(folder.FilePath(QStringLiteral("CZJE.kvx"))))
        s.RechargePresets = rechargePresets(LineValueAt(*lines, 1).value_or(QString()));

    // Without InfoLog.ini loading ends here, so setup.ini, the printer files and the refund window
    // are not read either.
    if (!folder.Has(QStringLiteral("InfoLog.ini")))
        return false;

    if (const auto lines = ReadLines(folder.FilePath(QStringLiteral("left.kvx"))))
        s.SlipLeftOffset = WholeNumber(firstLine(*lines)).value_or(0);

    bool result = false;
    const auto info = ReadLines(folder.FilePath(QStringLiteral("InfoLog.ini")));
    if (info && !info->isEmpty()) {
        s.ServiceBase = LineValue(info->at(0));
        // The Alipay address is the service address with "Zfmod" replaced, or the same address
        // when that text does not occur. A non-empty second line overrides it.
        s.AlipayBase = QString(s.ServiceBase).replace(QStringLiteral("Zfmod"), QStringLiteral("AliPay"));
        const QString alipay = LineValueAt(*info, 2).value_or(QString());
        if (!alipay.isEmpty())
            s.AlipayBase = alipay;
        // The built address stands in for a missing line; a line that is present but empty gives
        // an empty address.
        s.VipCardBase = LineValueAt(*info, 3).value_or(
            withoutTrailingSlash(QString::fromStdString(s.Deploy.service.membercardHost)) + QStringLiteral("/wxvipcard/"));
        s.InvoicePage = LineValueAt(*info, 4).value_or(withoutTrailingSlash(QString::fromStdString(s.Deploy.service.invoiceHost)) +
                                                       QStringLiteral("/invoice/fp/gotoFP.php"));
        result = true;
    }

    loadSetup(s, folder);
    if (const auto lines = ReadLines(folder.FilePath(QStringLiteral("PRINTNAME.kvx"))))
        s.PrinterName = firstLine(*lines);
    s.RefundWindowHours = refundWindowHours(s, folder);
    if (folder.Has(QStringLiteral("PRINT58.kvx")))
        s.PrintFormat = QStringLiteral("1");
    return result;
}

bool LoadSettings() {
    return LoadSettings(Settings(), ProgramFolder::Current());
}

void SaveSettings(AppSettings &s, const ProgramFolder &folder, const SettingsPageValues &v) {
    // Keeps the digits as entered apart from outer blanks: " 007 " is written as "007", and text
    // that is no whole number as "0".
    const auto wholeOrZero = [](const QString &text) { return WholeNumber(text) ? text.trimmed() : QStringLiteral("0"); };
    const platform::SecretStore secrets;
    const QString invoicePassword = v.InvoicePassword.isEmpty() ? QString() : secrets.Protect(v.InvoicePassword);
    // Must have the same order and length as kSetupLabels, since the loop below pairs them by
    // position.
    const QStringList values = {
        v.Station,
        QString::number(v.DisplayModeIndex + 1),
        QString::number(v.PrintFormatIndex),
        v.PrinterName,
        QString::number(v.ShiftModeIndex),
        wholeOrZero(v.RefundCopies),
        wholeOrZero(v.SuccessPopupSeconds),
        wholeOrZero(v.InvoiceQrMode),
        wholeOrZero(v.InvoiceQrDays),
        v.InvoiceTip,
        QString::number(v.ShowInvoiceRemarkIndex),
        v.DefaultInvoiceRemark,
        v.PartnerStoreNo,
        invoicePassword,
    };
    QStringList lines;
    for (int i = 0; i < kSetupLabels.size(); ++i)
        lines << kSetupLabels.at(i) + oneLine(values.at(i));
    WriteLines(folder.FilePath(QStringLiteral("setup.ini")), lines);

    // The fields not set here keep their loaded values until the next LoadSettings.
    s.InvoiceTip = v.InvoiceTip;
    s.InvoiceQrDays = wholeOrZero(v.InvoiceQrDays);
    s.InvoicePassword = v.InvoicePassword;
    s.DefaultInvoiceRemark = v.DefaultInvoiceRemark;
    s.PartnerStoreNo = v.PartnerStoreNo;

    // Both files override setup.ini on loading, so left in place they would hide the printer
    // choices just saved.
    for (const QString &name : {QStringLiteral("PRINTNAME.kvx"), QStringLiteral("PRINT58.kvx")})
        if (folder.Has(name))
            QFile::remove(folder.FilePath(name));

    const QString refundFile = folder.FilePath(QStringLiteral("TKMM.KVX"));
    if (!v.RefundPassword.isEmpty()) {
        const QString protectedPassword = secrets.Protect(v.RefundPassword);
        // An empty result from Protect leaves the existing file as it is instead of storing an
        // empty password.
        if (!protectedPassword.isEmpty())
            WriteLines(refundFile, {protectedPassword});
    } else if (folder.Has(QStringLiteral("TKMM.KVX"))) {
        QFile::remove(refundFile);
    }
}

std::optional<QString> RefundPassword(const ProgramFolder &folder) {
    if (!folder.Has(QStringLiteral("TKMM.KVX")))
        return std::nullopt;
    const auto lines = ReadLines(folder.FilePath(QStringLiteral("TKMM.KVX")));
    // An empty or unreadable file still gives a value, made from an empty text; nothing is
    // returned just when the file is absent.
    return platform::SecretStore().Unprotect(lines ? firstLine(*lines) : QString());
}

SigningContext RequestSigning(const AppSettings &settings, DebugLog *debugLog) {
    SigningContext context;
    context.requestKey = settings.Deploy.keys.requestKey;
    context.tokenKey = settings.Deploy.keys.tokenKey;
    // Taken from the record at this moment, so LoadSettings must have filled ServiceBase before.
    context.fallbackBase = settings.ServiceBase.toStdString();
    context.debugLog = debugLog;
    return context;
}

}  // namespace tovan
