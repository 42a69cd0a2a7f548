/*
 * Builds the printed slips as Report objects: payment and refund receipts for 80 mm and 58 mm
 * paper, an invoice code slip, a recharge receipt and a benefit voucher. Each design function
 * creates a report, adds bands and places labels at fixed pixel positions; nothing is printed or
 * filled with order data here. Fixed texts are set at once, while value labels stay empty under a
 * name by which they can be filled later. Renaming a label therefore also means changing the code
 * that looks it up. Detail band heights are written by hand and must be raised when a line is
 * added.
 */
#include "cashier/printing/LayoutDesigns.h"

namespace tovan {

namespace {

// 80 mm paper: 79.9 mm wide; 58 mm paper: 61.6 mm wide.
constexpr PageLayout kPage80{79.9, 138.1, 0, 0, 0, 3};
constexpr PageLayout kPage58Payment{61.6, 140.2, 0, 0, 0, 3};
constexpr PageLayout kPage58Refund{61.6, 76.7, 0, 0, 0, 3};
constexpr PageLayout kPageVoucher{80, 297, 0, 0, 0, 0};

ReportFont font(int pixels, bool bold = false) { return ReportFont{pixels, bold}; }

// One "caption value" line of a receipt.
struct LineStyle {
    int captionX;
    int captionWidth;
    int valueX;
    int height;
};

// The value starts where the caption box ends: 6 + 76 = 82 here, 4 + 56 = 60 for the narrow paper.
// Widening a caption means moving valueX by the same amount, or the two boxes overlap.
constexpr LineStyle kLine80{6, 76, 82, 22};
constexpr LineStyle kLine58{4, 56, 60, 18};
// The discount and paid lines carry the longest captions ("支付宝优惠:", "会员卡优惠:"): their
// values start after five characters and the colon.
constexpr LineStyle kWideLine80{6, 92, 98, 22};
// Room for one more character than kLine58 at the 12-pixel caption font: 56 + 12 = 68. The wide 80
// mm style grows by 16 in the same way.
constexpr LineStyle kWideLine58{4, 68, 72, 18};

// Places both halves of a receipt line at the same y. The value box fills the page up to 2 pixels
// from the right edge: on a page 300 pixels wide, kLine80 gives it 300 - 82 - 2 = 216. A caption
// has an empty name unless captionName is passed, so only a named one can be looked up and
// reworded.
void line(ReportBand &band, const LineStyle &style, int pageWidth, int y, const QString &caption,
          ReportFont captionFont, const QString &valueName, ReportFont valueFont,
          const QString &captionName = {}) {
    band.addLabel(captionName, caption, style.captionX, y, style.captionWidth, style.height, captionFont);
    band.addLabel(valueName, QString(), style.valueX, y, pageWidth - style.valueX - 2, style.height, valueFont);
}

// The boxes and the band follow from the two fonts, so a larger font makes both taller by the same
// amount. Pixel heights 24 and 19 give boxes of 32 and 25 and a band of 4 + 32 + 2 + 25 + 4 = 67,
// with the shop name at y = 38.
void titleBand(Report &report, const QString &bandName, const QString &titleName, const QString &title,
               ReportFont titleFont, const QString &shopName, ReportFont shopFont) {
    const int width = report.pageWidthPixels();
    const int titleHeight = titleFont.pixelHeight + 8;
    const int shopHeight = shopFont.pixelHeight + 6;
    auto &band = report.addBand(bandName, BandKind::Title, 4 + titleHeight + 2 + shopHeight + 4);
    band.addLabel(titleName, title, 0, 4, width, titleHeight, titleFont, TextAlign::Centre);
    band.addLabel(shopName, QString(), 0, 4 + titleHeight + 2, width, shopHeight, shopFont, TextAlign::Centre);
}

}  // namespace

std::unique_ptr<Report> DesignPaymentReceipt80() {
    auto report = std::make_unique<Report>(QStringLiteral("QuickRep1"), kPage80);
    const int w = report->pageWidthPixels();
    titleBand(*report, QStringLiteral("TitleBand1"), QStringLiteral("QRL_TITLE"), kPaymentTitle, font(24, true),
              QStringLiteral("QRL_SHOP"), font(19, true));
    // Lines are 22 high and 24 apart, with 6 pixels on either side of a rule further down. The
    // band ends 6 pixels below the last line: 254 + 22 + 6 = 282.
    auto &detail = report->addBand(QStringLiteral("QRBand1"), BandKind::Detail, 282);
    const auto c = font(16), n = font(12);
    detail.addRule(2);
    line(detail, kLine80, w, 8, QStringLiteral("交易时间:"), c, QStringLiteral("QRL_JYSJ"), n);
    line(detail, kLine80, w, 32, QStringLiteral("商家单号:"), c, QStringLiteral("QRL_SJDH"), n);
    line(detail, kLine80, w, 56, QStringLiteral("交易单号:"), c, QStringLiteral("QRL_JYDH"), n);
    line(detail, kLine80, w, 80, QStringLiteral("付款方式:"), c, QStringLiteral("QRL_JYFS"), c);
    detail.addRule(108);
    line(detail, kLine80, w, 114, QStringLiteral("订单金额:"), c, QStringLiteral("QRL_TOTAL"), c);
    line(detail, kLine80, w, 138, QStringLiteral("商家优惠:"), c, QStringLiteral("QRL_SJYH"), c);
    line(detail, kLine80, w, 162, QStringLiteral("商家实收:"), c, QStringLiteral("QRL_SJSS"), c);
    detail.addRule(190);
    // This caption and the next carry names, unlike those above, so the WeChat text is only a
    // default that can be replaced for another way of paying.
    line(detail, kWideLine80, w, 196, QStringLiteral("微信优惠:"), c, QStringLiteral("QRL_zfyh"), c,
         QStringLiteral("QRL_zfyhname"));
    line(detail, kWideLine80, w, 220, QStringLiteral("用户实付:"), c, QStringLiteral("QRL_YHSF"), c,
         QStringLiteral("QRL_YHSFN"));
    detail.addRule(248);
    line(detail, kLine80, w, 254, QStringLiteral("收银ID:"), c, QStringLiteral("QRL_SYID"), c,
         QStringLiteral("QRL_SYIDN"));
    auto &child = report->addBand(QStringLiteral("ChildBand1"), BandKind::Child, 156);
    // The invoice code is off by default on three levels: the band is disabled, and the picture
    // and its caption are each invisible. To print it, all three have to be switched on.
    child.enabled = false;
    child.addPicture(QStringLiteral("QRImage1"), (w - 121) / 2, 4, 121, 121).visible = false;
    child.addLabel(QStringLiteral("InvoiceQrCaption"), kInvoiceSlipTitle, 0, 128, w, 22, font(15, true),
                   TextAlign::Centre)
        .visible = false;
    return report;
}

std::unique_ptr<Report> DesignPaymentReceipt58() {
    auto report = std::make_unique<Report>(QStringLiteral("QuickRep58"), kPage58Payment);
    const int w = report->pageWidthPixels();
    titleBand(*report, QStringLiteral("QRBand4"), QStringLiteral("QRL_TITLE2"), kPaymentTitle, font(21, true),
              QStringLiteral("QRL_SHOP2"), font(15, true));
    // The same lines as on 80 mm paper, but their value names end in 2. They stand 20 apart within
    // a group, and the last one sets the height: 216 + 18 + 6 = 240.
    auto &detail = report->addBand(QStringLiteral("QRBand5"), BandKind::Detail, 240);
    const auto c = font(12), n = font(11), way = font(15), cashier = font(13);
    detail.addRule(2);
    line(detail, kLine58, w, 6, QStringLiteral("交易时间:"), c, QStringLiteral("QRL_JYSJ2"), n);
    line(detail, kLine58, w, 26, QStringLiteral("商家单号:"), c, QStringLiteral("QRL_SJDH2"), n);
    line(detail, kLine58, w, 46, QStringLiteral("交易单号:"), c, QStringLiteral("QRL_JYDH2"), n);
    line(detail, kLine58, w, 66, QStringLiteral("付款方式:"), c, QStringLiteral("QRL_JYFS2"), way);
    detail.addRule(90);
    line(detail, kLine58, w, 96, QStringLiteral("订单金额:"), c, QStringLiteral("QRL_TOTAL2"), c);
    line(detail, kLine58, w, 116, QStringLiteral("商家优惠:"), c, QStringLiteral("QRL_SJYH2"), c);
    line(detail, kLine58, w, 136, QStringLiteral("商家实收:"), c, QStringLiteral("QRL_SJSS2"), c);
    detail.addRule(160);
    line(detail, kWideLine58, w, 166, QStringLiteral("微信优惠:"), c, QStringLiteral("QRL_zfyh2"), c,
         QStringLiteral("QRL_zfyhname2"));
    line(detail, kWideLine58, w, 186, QStringLiteral("用户实付:"), c, QStringLiteral("QRL_YHSF2"), c,
         QStringLiteral("QRL_YHSFN2"));
    detail.addRule(210);
    line(detail, kLine58, w, 216, QStringLiteral("收银ID:"), cashier, QStringLiteral("QRL_SYID2"), cashier);
    auto &child = report->addBand(QStringLiteral("ChildBand2"), BandKind::Child, 140);
    child.enabled = false;
    // The code is smaller here and centred: a page 230 pixels wide puts it at (230 - 110) / 2 =
    // 60. It ends at y = 114, just above the caption at 116.
    child.addPicture(QStringLiteral("QRImage2"), (w - 110) / 2, 4, 110, 110).visible = false;
    child.addLabel(QStringLiteral("InvoiceQrCaption"), kInvoiceSlipTitle, 0, 116, w, 22, font(15, true),
                   TextAlign::Centre)
        .visible = false;
    return report;
}

std::unique_ptr<Report> DesignRefundReceipt80() {
    auto report = std::make_unique<Report>(QStringLiteral("QuickRep_TK1"), kPage80);
    const int w = report->pageWidthPixels();
    // The number at the end of a name does not tell the paper size: this 80 mm title is QRL_TKHZ2
    // and the 58 mm one QRL_TKHZ, while QRL_TKSJ belongs here and QRL_TKSJ2 there.
    titleBand(*report, QStringLiteral("QRBand8"), QStringLiteral("QRL_TKHZ2"), kRefundTitle, font(24, true),
              QStringLiteral("QRL_SHOP3"), font(19, true));
    auto &detail = report->addBand(QStringLiteral("QRBand9"), BandKind::Detail, 224);
    const auto c = font(16), n = font(12);
    detail.addRule(2);
    line(detail, kLine80, w, 8, QStringLiteral("退款时间:"), c, QStringLiteral("QRL_TKSJ"), n);
    line(detail, kLine80, w, 32, QStringLiteral("商家单号:"), c, QStringLiteral("QRL_SJDH3"), n);
    line(detail, kLine80, w, 56, QStringLiteral("退款单号:"), c, QStringLiteral("QRL_TKDH"), n);
    line(detail, kLine80, w, 80, QStringLiteral("付款方式:"), c, QStringLiteral("QRL_JYFS3"), c);
    detail.addRule(108);
    line(detail, kLine80, w, 114, QStringLiteral("订单金额:"), c, QStringLiteral("QRL_DDJE"), c);
    line(detail, kLine80, w, 138, QStringLiteral("退款金额:"), c, QStringLiteral("QRL_TKJE"), c);
    detail.addRule(166);
    // The value is QRL_TKNR and the caption QRL_TKYY; filling the wrong one would overwrite the
    // printed caption.
    line(detail, kLine80, w, 172, QStringLiteral("退款原因:"), c, QStringLiteral("QRL_TKNR"), c,
         QStringLiteral("QRL_TKYY"));
    line(detail, kLine80, w, 196, QStringLiteral("收银ID:"), c, QStringLiteral("QRL_TKID"), c,
         QStringLiteral("CashierCaption"));
    return report;
}

std::unique_ptr<Report> DesignRefundReceipt58() {
    auto report = std::make_unique<Report>(QStringLiteral("QuickRep_TK2"), kPage58Refund);
    const int w = report->pageWidthPixels();
    titleBand(*report, QStringLiteral("QRBand6"), QStringLiteral("QRL_TKHZ"), kRefundTitle, font(21, true),
              QStringLiteral("QRL_SHOP4"), font(15, true));
    auto &detail = report->addBand(QStringLiteral("QRBand7"), BandKind::Detail, 168);
    const auto c = font(12), n = font(11), way = font(15), last = font(13);
    // The reason and cashier captions print larger, so the values start a little further right.
    const LineStyle tight{kLine58.captionX, 58, 64, 17};
    detail.addRule(2);
    line(detail, tight, w, 5, QStringLiteral("退款时间:"), c, QStringLiteral("QRL_TKSJ2"), n);
    line(detail, tight, w, 23, QStringLiteral("商家单号:"), c, QStringLiteral("QRL_SJDH4"), n);
    line(detail, tight, w, 41, QStringLiteral("退款单号:"), c, QStringLiteral("QRL_TKDH2"), n);
    line(detail, tight, w, 59, QStringLiteral("付款方式:"), c, QStringLiteral("QRL_JYFS4"), way);
    detail.addRule(80);
    line(detail, tight, w, 84, QStringLiteral("订单金额:"), c, QStringLiteral("QRL_DDJE2"), c);
    line(detail, tight, w, 102, QStringLiteral("退款金额:"), c, QStringLiteral("QRL_TKJE2"), c);
    detail.addRule(123);
    line(detail, tight, w, 127, QStringLiteral("退款原因:"), last, QStringLiteral("QRL_TKNR2"), last,
         QStringLiteral("QRL_TKYY2"));
    line(detail, tight, w, 146, QStringLiteral("收银ID:"), last, QStringLiteral("QRL_TKID2"), last,
         QStringLiteral("CashierCaption"));
    return report;
}

std::unique_ptr<Report> DesignQrSlip() {
    auto report = std::make_unique<Report>(QStringLiteral("QuickRepEwm"), kPage80);
    const int w = report->pageWidthPixels();
    titleBand(*report, QStringLiteral("QRBand2"), QStringLiteral("QRLabel1"), kInvoiceSlipTitle, font(24, true),
              QStringLiteral("QRL_SHOPEWM"), font(19, true));
    auto &detail = report->addBand(QStringLiteral("QRBand3"), BandKind::Detail, 260);
    detail.addRule(2);
    detail.addLabel(QStringLiteral("QRL_DDH"), QString(), 0, 8, w, 18, font(12), TextAlign::Centre);
    detail.addPicture(QStringLiteral("QRImage_EWM"), (w - 121) / 2, 30, 121, 121);
    detail.addLabel(QStringLiteral("QRL_FKJE"), QString(), 0, 156, w, 26, font(19, true), TextAlign::Centre);
    // The block is added with a height of 0, so the fixed positions leave only the 10 pixels from
    // 187 to 197 between its top and the last label.
    detail.addTextBlock(QStringLiteral("QRL_fpTEXT"), 6, 187, w - 12, 0, font(15, true));
    detail.addLabel(QStringLiteral("QRL_MF"), QStringLiteral("本服务由Tovan云单提供"), 0, 197, w, 22,
                    font(15, true), TextAlign::Centre);
    return report;
}

std::unique_ptr<Report> DesignRechargeReceipt() {
    auto report = std::make_unique<Report>(QStringLiteral("QuickRep_CZ"), kPage80);
    const int w = report->pageWidthPixels();
    titleBand(*report, QStringLiteral("QRBand14"), QStringLiteral("Title"), kRechargeTitle, font(24, true),
              QStringLiteral("QRL_SHOPCZ"), font(19, true));
    auto &detail = report->addBand(QStringLiteral("QRBand15"), BandKind::Detail, 272);
    const auto c = font(16), n = font(12);
    detail.addRule(2);
    line(detail, kLine80, w, 8, QStringLiteral("交易时间:"), c, QStringLiteral("QRL_TIMECZ"), n);
    line(detail, kLine80, w, 32, QStringLiteral("充值单号:"), c, QStringLiteral("QRL_CZDD"), n);
    // The blanks stretch this three-character caption to about the width of the four-character
    // ones around it, so the colons line up.
    line(detail, kLine80, w, 56, QStringLiteral("手 机 号:"), c, QStringLiteral("QRL_PP"), c);
    line(detail, kLine80, w, 80, QStringLiteral("会员名称:"), c, QStringLiteral("QRL_HYNN"), c);
    detail.addRule(108);
    line(detail, kLine80, w, 114, QStringLiteral("上期余额:"), c, QStringLiteral("QRL_SCYE"), c);
    line(detail, kLine80, w, 138, QStringLiteral("充值金额:"), c, QStringLiteral("QRL_CZJE"), c);
    line(detail, kLine80, w, 162, QStringLiteral("赠送金额:"), c, QStringLiteral("QRL_ZSJE"), c);
    line(detail, kLine80, w, 186, QStringLiteral("当前余额:"), c, QStringLiteral("QRL_DQYE"), c);
    detail.addRule(214);
    line(detail, kLine80, w, 220, QStringLiteral("充值方式:"), c, QStringLiteral("QRL_CZFS"), c);
    line(detail, kLine80, w, 244, QStringLiteral("收银ID:"), c, QStringLiteral("QRL_USNO3"), c);
    return report;
}

std::unique_ptr<Report> DesignBenefitVoucher() {
    auto report = std::make_unique<Report>(QStringLiteral("QuickRep_DH"), kPageVoucher);
    const int w = report->pageWidthPixels();
    // One title band holds the whole voucher, with no detail band. Names are unique only within
    // one report: QRBand1 is also the detail band of the 80 mm payment receipt, and QRLabel1 is
    // the title of the invoice slip but an empty label here.
    auto &band = report->addBand(QStringLiteral("QRBand1"), BandKind::Title, 210);
    const auto b = font(16, true);
    constexpr int captionX = 16, valueX = 107, h = 24;
    band.addLabel(QStringLiteral("Title"), QStringLiteral("权益核销凭证"), captionX, 10, w - captionX, 30,
                  font(21, true));
    // Works like line() but with the voucher's own columns: the caption is 107 - 16 = 91 wide and
    // the value ends 2 pixels before the page edge. Rows are 24 high and 30 apart.
    const auto pair = [&](int y, const QString &caption, const QString &valueName, ReportFont valueFont) {
        band.addLabel(QString(), caption, captionX, y, valueX - captionX, h, b);
        band.addLabel(valueName, QString(), valueX, y, w - valueX - 2, h, valueFont);
    };
    pair(52, QStringLiteral("凭证编号:"), QStringLiteral("QRL_ODNO"), b);
    pair(82, QStringLiteral("核销权益:"), QStringLiteral("QRL_QYNR"), b);
    pair(112, QStringLiteral("核销门店:"), QStringLiteral("QRL_NAME"), font(15, true));
    pair(142, QStringLiteral("操作时间:"), QStringLiteral("QRL_TIM"), b);
    band.addLabel(QStringLiteral("QRLabel1"), QString(), captionX, 172, w - captionX, h, b);
    return report;
}

}  // namespace tovan
