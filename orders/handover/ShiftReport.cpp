/*
 * Builds the shift handover receipt for two roll widths and fills it with the figures of one
 * shift. design() lays out all lines once, including those for two custom payment types, which
 * start out hidden. FillShiftReport then writes the texts by label name, switches the custom lines
 * on or off and fits the heights to what is shown. Both sides depend on the same label names and
 * height constants, so a change to either must be made on both.
 */
#include "orders/handover/ShiftReport.h"

#include <algorithm>

namespace tovan {

namespace {

constexpr PageLayout kPage80{79.9, 138.1, 0, 0, 0, 3};
constexpr PageLayout kPage58{58.0, 138.1, 0, 0, 0, 3};

struct Style {
    ReportFont title, shop, line;
    int step;          // one line
    int captionX, captionWidth, valueX;
};
// The value column begins where the caption column ends, 6 + 130 = 136; on the narrow roll 2 + 100
// = 102 leaves a gap of 2 before 104.
constexpr Style kStyle80{{24, true}, {19, true}, {15, false}, 18, 6, 130, 136};
constexpr Style kStyle58{{19, true}, {15, true}, {12, false}, 14, 2, 100, 104};

// The custom-type lines of type n: rule, the three amounts, rule, the three counts.
const char *const kCustomRules[] = {"JEFG", "BSFG"};
// These parts, their captions below and the values array in FillShiftReport must keep one order.
// Entries 0 to 2 are amounts and 3 to 5 counts, and design() puts a rule before each group of
// three.
const char *const kCustomParts[] = {"JY", "TK", "SS", "JYBS", "TKBS", "SSBS"};
const char *const kCustomCaptions[] = {"交易金额", "退款金额", "实收金额", "交易笔数", "退款笔数", "实收笔数"};

// For type 1, "JY" gives the value label "JY1" and the caption label "QRL_JY1". The narrow roll
// sets a B before the number: "JYB1" and "QRL_JYB1".
QString customName(const char *part, int n, bool narrow, bool caption) {
    return (caption ? QStringLiteral("QRL_") : QString()) + QString::fromLatin1(part) +
           (narrow ? QStringLiteral("B") : QString()) + QString::number(n);
}

// Lays a layout out top down: caption-value lines and rules.
class Writer {
public:
    Writer(ReportBand &band, const Style &style, int width) : band_(band), style_(style), width_(width) {}
    void line(const QString &caption, const QString &valueName, const QString &captionName = {}) {
        band_.addLabel(captionName, caption, style_.captionX, y_, style_.captionWidth, style_.step, style_.line);
        // The value takes the width that is left, less 2 pixels at the right edge, and stays empty
        // until the report is filled by name.
        band_.addLabel(valueName, QString(), style_.valueX, y_, width_ - style_.valueX - 2, style_.step, style_.line);
        y_ += style_.step;
    }
    void rule(const QString &name = {}) {
        // A rule is drawn 1 pixel below the current position and takes up 4 in all.
        band_.addRule(name, y_ + 1);
        y_ += 4;
    }
    void at(int y) { y_ = y; }
    int y() const { return y_; }

private:
    ReportBand &band_;
    const Style &style_;
    int width_;
    int y_ = 4;
};

std::unique_ptr<Report> design(const QString &name, const PageLayout &page, const Style &style, bool narrow,
                               int detailHeight, int customHeight) {
    auto report = std::make_unique<Report>(name, page);
    const int w = report->pageWidthPixels();
    const int titleHeight = style.title.pixelHeight + 8, shopHeight = style.shop.pixelHeight + 6;
    auto &title = report->addBand(QStringLiteral("TitleBand1"), BandKind::Title, 8 + titleHeight + shopHeight + 4);
    title.addLabel(QStringLiteral("QRL_TITLE"), kShiftReportTitle, 0, 4, w, titleHeight, style.title, TextAlign::Centre);
    title.addLabel(narrow ? QStringLiteral("QRL_SHOP2") : QStringLiteral("QRL_SHOP"), QString(), 0, 6 + titleHeight, w,
                   shopHeight, style.shop, TextAlign::Centre);

    auto &detail = report->addBand(QStringLiteral("DetailBand1"), BandKind::Detail, detailHeight);
    Writer d(detail, style, w);
    d.line(QStringLiteral("班次:"), QStringLiteral("QRL_BC"));
    d.line(QStringLiteral("起始时间:"), QStringLiteral("QRL_TIM1"));
    d.line(QStringLiteral("结束时间:"), QStringLiteral("QRL_TIM2"));
    d.line(QStringLiteral("打单时间:"), QStringLiteral("QRL_DDSJ"));
    // The prefix goes into the label names, as in "QRL_WXJE" and "QRL_ZFBJE"; FillShiftReport
    // forms the same names from its own list of prefixes.
    for (const auto &[way, prefix] : {std::pair{QStringLiteral("微信"), QStringLiteral("WX")},
                                      std::pair{QStringLiteral("支付宝"), QStringLiteral("ZFB")}}) {
        d.rule();
        d.line(way + QStringLiteral("交易金额:"), QStringLiteral("QRL_%1JE").arg(prefix));
        d.line(way + QStringLiteral("退款金额:"), QStringLiteral("QRL_%1TK").arg(prefix));
        d.line(way + QStringLiteral("实收金额:"), QStringLiteral("QRL_%1SS").arg(prefix));
        d.rule();
        d.line(way + QStringLiteral("交易笔数:"), QStringLiteral("QRL_%1BS").arg(prefix));
        d.line(way + QStringLiteral("退款笔数:"), QStringLiteral("QRL_%1TKBS").arg(prefix));
        d.line(way + QStringLiteral("实收笔数:"), QStringLiteral("QRL_%1SSBS").arg(prefix));
    }
    // The custom-type lines wait below the band's base height until a type switches them on.
    for (int n = 1; n <= 2; ++n) {
        // Each block starts one customHeight after the one before, so that height must hold two
        // rules and six lines: 2 * 4 + 6 * 18 = 116 pixels on the wide roll, 2 * 4 + 6 * 14 = 92
        // on the narrow one.
        d.at(detailHeight + (n - 1) * customHeight);
        for (int part = 0; part < 6; ++part) {
            if (part % 3 == 0) d.rule(customName(kCustomRules[part / 3], n, narrow, false));
            // The caption is left empty because the name of the type is known only when the report
            // is filled.
            d.line(QString(), customName(kCustomParts[part], n, narrow, false),
                   customName(kCustomParts[part], n, narrow, true));
        }
    }
    // Position alone decides what is hidden, so the fixed lines must lie above detailHeight; one
    // that started at or below it would stay hidden. Their 16 lines and 4 rules end at 4 + 16 * 18
    // + 4 * 4 = 308 on the wide roll and at 4 + 16 * 14 + 4 * 4 = 244 on the narrow one.
    for (const auto &item : detail.items())
        if (item->y >= detailHeight) item->visible = false;

    auto &child = report->addBand(QStringLiteral("ChildBand1"), BandKind::Child, 0);
    Writer c(child, style, w);
    c.rule();
    c.line(QStringLiteral("总金额:"), QStringLiteral("QRL_ZJE"));
    c.line(QStringLiteral("总笔数:"), QStringLiteral("QRL_ZBS"));
    c.line(QStringLiteral("总退款金额:"), QStringLiteral("QRL_ZTKJE"));
    c.line(QStringLiteral("总退款笔数:"), QStringLiteral("QRL_ZTKBS"));
    c.line(QStringLiteral("总实收金额:"), QStringLiteral("QRL_YXJE"));
    c.line(QStringLiteral("总实收笔数:"), QStringLiteral("QRL_YXBS"));
    c.rule();
    c.line(QStringLiteral("收银ID"), QStringLiteral("QRL_SYID"));
    c.line(QStringLiteral("站点信息"), QStringLiteral("QRL_ZDXX"), QStringLiteral("QRL_ZDXXN"));
    // The band is added with height 0 and measured once its lines are placed. On the wide roll 8
    // lines and 2 rules end at 4 + 8 * 18 + 2 * 4 = 156, which makes the band 160 high.
    child.height = c.y() + 4;
    return report;
}

void set(Report &report, const QString &name, const QString &value) { report.label(name).caption = value; }

}  // namespace

std::unique_ptr<Report> DesignShiftReport80() {
    return design(QStringLiteral("QuickRep1"), kPage80, kStyle80, false, kShiftDetailHeight80, kShiftCustomHeight80);
}

std::unique_ptr<Report> DesignShiftReport58() {
    return design(QStringLiteral("QuickRep58"), kPage58, kStyle58, true, kShiftDetailHeight58, kShiftCustomHeight58);
}

// narrow must fit the design the report came from, since it picks the label names, the band
// heights and the page.
void FillShiftReport(Report &report, const ShiftReportValues &v, bool narrow) {
    set(report, narrow ? QStringLiteral("QRL_SHOP2") : QStringLiteral("QRL_SHOP"), v.shopName);
    set(report, QStringLiteral("QRL_BC"), v.header);
    set(report, QStringLiteral("QRL_TIM1"), v.time1);
    set(report, QStringLiteral("QRL_TIM2"), v.time2);
    set(report, QStringLiteral("QRL_DDSJ"), v.printTime);
    const HandoverFigures &f = v.figures;
    const QString prefixes[] = {QStringLiteral("WX"), QStringLiteral("ZFB")};
    for (int w = 0; w < 2; ++w) {
        const WayFigures &way = f.ways[static_cast<size_t>(w)];
        set(report, QStringLiteral("QRL_%1JE").arg(prefixes[w]), way.amount);
        set(report, QStringLiteral("QRL_%1TK").arg(prefixes[w]), way.refund);
        set(report, QStringLiteral("QRL_%1SS").arg(prefixes[w]), way.receivedAmount);
        set(report, QStringLiteral("QRL_%1BS").arg(prefixes[w]), way.count);
        set(report, QStringLiteral("QRL_%1TKBS").arg(prefixes[w]), way.refundCount);
        set(report, QStringLiteral("QRL_%1SSBS").arg(prefixes[w]), way.receivedCount);
    }
    ReportBand &detail = report.band(QStringLiteral("DetailBand1"));
    const int base = narrow ? kShiftDetailHeight58 : kShiftDetailHeight80;
    const int extra = narrow ? kShiftCustomHeight58 : kShiftCustomHeight80;
    // Starts from the base again, or a second fill would add to the height left by the first.
    detail.height = base;
    for (int n = 1; n <= 2; ++n) {
        // With one custom type, block 1 is shown and block 2 hidden; types after the second are
        // ignored. Block 2 is never shown without block 1, so no gap opens between them.
        const bool shown = n <= v.customTypes.size();
        for (const char *rule : kCustomRules) report.item(customName(rule, n, narrow, false)).visible = shown;
        // The custom types follow the two fixed ways, so type 1 is ways[2] and type 2 is ways[3].
        const WayFigures &way = f.ways[static_cast<size_t>(n + 1)];
        const QString values[] = {way.amount, way.refund, way.receivedAmount,
                                  way.count,  way.refundCount, way.receivedCount};
        for (int part = 0; part < 6; ++part) {
            ReportLabel &caption = report.label(customName(kCustomParts[part], n, narrow, true));
            ReportLabel &value = report.label(customName(kCustomParts[part], n, narrow, false));
            caption.visible = value.visible = shown;
            // customTypes is read only for a shown block, as n - 1 would otherwise lie past its
            // end. Hidden labels are emptied too, so no text of an earlier fill remains.
            caption.caption = shown ? v.customTypes[n - 1] + QString::fromUtf8(kCustomCaptions[part]) : QString();
            value.caption = shown ? values[part] : QString();
        }
        // Hidden blocks add no height, and the band then ends right after the last block shown.
        if (shown) detail.height += extra;
    }
    set(report, QStringLiteral("QRL_ZJE"), f.totalAmount);
    set(report, QStringLiteral("QRL_ZBS"), f.totalCount);
    set(report, QStringLiteral("QRL_ZTKJE"), f.totalRefund);
    set(report, QStringLiteral("QRL_ZTKBS"), f.totalRefundCount);
    set(report, QStringLiteral("QRL_YXJE"), f.totalReceived);
    set(report, QStringLiteral("QRL_YXBS"), f.totalReceivedCount);
    set(report, QStringLiteral("QRL_SYID"), v.cashier);
    set(report, QStringLiteral("QRL_ZDXX"), v.station);
    // Without a station both the value and its caption disappear, but the height of the band stays
    // the same.
    report.label(QStringLiteral("QRL_ZDXX")).visible = !v.station.isEmpty();
    report.label(QStringLiteral("QRL_ZDXXN")).visible = !v.station.isEmpty();

    // A receipt roll has no page end: with both custom types the report is longer than the
    // layout's page, which then grows to hold it rather than cut the last lines off.
    const PageLayout page = narrow ? kPage58 : kPage80;
    // Heights are summed at 96 pixels to the inch: 600 pixels are 600 * 25.4 / 96 = 158.75 mm,
    // before the margins are added. The lower limit comes from the layout constant and not from
    // report.page, so a page lengthened by an earlier fill can become short again.
    int pixels = 0;
    for (const auto &band : report.bands())
        if (band->enabled) pixels += band->height;
    // One millimetre more, so that rounding to whole layout pixels never pushes the last band over.
    report.page.heightMm = std::max(page.heightMm, pixels * 25.4 / 96.0 + page.topMm + page.bottomMm + 1.0);
}

}  // namespace tovan
