#pragma once
// What the order query and refund tests share: real orders made at the counterpart the way a
// payment makes them, and the text of a printed PDF.
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QWidget>

#include "request/RequestCatalogue.h"
#include "request/exchange/Exchange.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "tests/cashier/PrintTestSupport.h"

namespace tovan::testing {

inline std::string s(const QString &text) { return text.toStdString(); }

// A new bill number; `letter` tells the way apart in the counterpart's lists.
inline QString NewBill(const QString &letter) {
    static int serial = 0;
    return Session().companyid + Session().shopid + letter +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(++serial);
}

// Pays `yuan` with a WeChat code at the service (the code's last digit chooses the outcome);
// the bill number of the stored order.
inline QString PayWeChat(const QString &code, const QString &yuan) {
    const QString bill = NewBill(QStringLiteral("W"));
    BlockingExchange().Send(ExchangeRequest::Get(QString::fromStdString(
        GetPayUrlstr(RequestSigning(Settings()), s(Settings().ServiceBase), s(code), "", s(yuan),
                     s(Session().mchid_wx), s(bill), s(Session().shopname), ""))));
    return bill;
}

inline QString PayAlipay(const QString &code, const QString &yuan) {
    const QString bill = NewBill(QStringLiteral("A"));
    const SessionInfo &session = Session();
    BlockingExchange().Send(ExchangeRequest::Get(QString::fromStdString(GetAlibarpay(
        RequestSigning(Settings()), s(Settings().AlipayBase), s(bill), s(code), s(yuan), "", s(session.shopid),
        s(session.alipayStoreId), s(session.LoginName), s(session.appid_zfb), s(session.mainid_zfb), "松溪茶餐厅", "",
        "", s(session.appsecret_zfb)))));
    return bill;
}

using test::PdfFileText;

// Keeps a PNG of the PDF's first page beside it when TOVAN_KEEP_PNG names a folder (to look at).
inline void KeepPng(const QString &pdf, const QString &name) {
    const QString folder = qEnvironmentVariable("TOVAN_KEEP_PNG");
    if (folder.isEmpty()) return;
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-singlefile"),
                       pdf, folder + QLatin1Char('/') + name});
}

// Keeps a picture of a window when TOVAN_KEEP_PNG names a folder.
inline void KeepGrab(QWidget &window, const QString &name) {
    const QString folder = qEnvironmentVariable("TOVAN_KEEP_PNG");
    if (!folder.isEmpty()) window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace tovan::testing
