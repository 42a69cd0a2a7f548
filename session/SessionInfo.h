#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace tovan {

// The session record of an accepted login, read by every page of the cashier.
struct SessionInfo {
    QString LoginName;   // the cashier's login name as typed
    QString companyid;
    QString shopid;
    QString shopname;
    QString level;
    QString mchid_wx;
    QString mainid_zfb;
    QString goodstag;
    QString appsecret_zfb;
    QString appid_zfb;
    QString alipayStoreId;
    QString appid_wx;
    QString printmod = QStringLiteral("0");
    QString key_wx = QStringLiteral("0");
    QString key_zfb = QStringLiteral("0");
    QStringList PaymentTypes;   // the custom payment types of FKFSSTR
    double FeeRate = 0.0055;
    QString goods_info;
    QString fp_info;
    QString shoplist;
    nlohmann::ordered_json shoplistJson;
    QString WorkstationId;
};

// The record of the running session; refilled by every accepted login.
SessionInfo &Session();

// The main window's caption of a level code.
QString LevelCaption(const QString &level);

// Md5Hex of the first adapter's address text: the workstation id sent with the login.
QString ComputeWorkstationId();

}  // namespace tovan
