/*
 * Derives the visibility flags afresh on each call from the session, the settings and the marker
 * files, and keeps nothing in between.
 */
#include "cashier/MainSwitches.h"

namespace tovan {

int SettingNumber(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

int RefundPermission(const QString &key_zfb) { return SettingNumber(key_zfb); }

MainSwitches DecideMainSwitches(const SessionInfo &session, const AppSettings &settings,
                                const ProgramFolder &folder) {
    MainSwitches s;
    s.Pan_KPZT = settings.Edition.Edition == kTongwanEdition;
    s.Pan_VIP = true;
    s.Pan_YHT = folder.Has(QStringLiteral("YHT.kvx"));
    s.CB_GL_checked = !folder.Has(QStringLiteral("V.kvx"));
    // Mode "1" shows the navigation entry but not the invoice buttons, which need 2 or more.
    s.Panel_FPBT = settings.InvoiceQrMode != QStringLiteral("0");
    s.Pane_FP = SettingNumber(settings.InvoiceQrMode) >= 2;
    s.Pan_JB = settings.ShiftMode == QStringLiteral("1");
    s.Pan_BKZK = session.key_wx == QStringLiteral("1");
    const int refund = RefundPermission(session.key_zfb);
    // Permission 1 needs the marker file as well; 2 or more shows the refund buttons without it.
    s.Panel_TK = refund >= 2 || (refund == 1 && folder.Has(QStringLiteral("TKSJ.KVX")));
    s.Pan_SGJF = folder.Has(QStringLiteral("SGJF.kvx"));
    return s;
}

}  // namespace tovan
