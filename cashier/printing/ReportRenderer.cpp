/*
 * Lays out a report's bands from top to bottom on an active painter, breaking pages between bands
 * and never inside one. All coordinates stay in layout pixels, and a painter scale maps them to
 * the device, so paper, PDF and images share one layout. The image variant supplies its own
 * page-starting callback and otherwise runs the same code.
 */
#include "cashier/printing/ReportRenderer.h"

#include <QFont>
#include <QPen>

#include <cmath>

namespace tovan {

namespace {

constexpr double kLayoutDpi = 96.0;
constexpr double kMmPerInch = 25.4;

// Rounds down so that a computed page never exceeds the real one: 80 mm is 302.36 pixels and gives
// 302.
int mmToLayoutPixels(double mm) { return static_cast<int>(std::floor(mm / kMmPerInch * kLayoutDpi)); }

}  // namespace

QFont FontFor(const ReportFont &font) {
    QFont f;
    // Latin text and digits from a Latin face keep their character codes in PDF output;
    // Chinese comes from the CJK face.
    f.setFamilies({QStringLiteral("Nimbus Sans"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun")});
    // A pixel size follows the painter's scale like every other coordinate; a point size would
    // also depend on the device's resolution.
    f.setPixelSize(font.pixelHeight);
    f.setBold(font.bold);
    // Scaled output must keep the designed widths, whatever the device's hinting.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

Qt::Alignment alignmentFor(TextAlign align) {
    switch (align) {
    case TextAlign::Centre: return Qt::AlignHCenter;
    case TextAlign::Right: return Qt::AlignRight;
    case TextAlign::Left: break;
    }
    return Qt::AlignLeft;
}

void paintText(QPainter &painter, const QRectF &box, const QString &text, const ReportFont &font, TextAlign align) {
    painter.setFont(FontFor(font));
    // TextDontClip lets a caption wider than its box run over the edge instead of being cut.
    painter.drawText(box, int(alignmentFor(align) | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine), text);
}

void paintItem(QPainter &painter, const ReportItem &item, int bandWidth) {
    if (auto *label = dynamic_cast<const ReportLabel *>(&item)) {
        paintText(painter, QRectF(label->x, label->y, label->width, label->height), label->caption, label->font,
                  label->align);
    } else if (auto *block = dynamic_cast<const ReportTextBlock *>(&item)) {
        const int pitch = block->lineHeight();
        // The number of lines decides how far down this goes, not the block's height. With a 16
        // pixel font the pitch is 17, so the third line starts 34 pixels below the block's top.
        for (int i = 0; i < block->lines.size(); ++i)
            paintText(painter, QRectF(block->x, block->y + i * pitch, block->width, pitch), block->lines[i],
                      block->font, block->align);
    } else if (auto *picture = dynamic_cast<const ReportPicture *>(&item)) {
        if (!picture->picture.isNull()) {
            // QR symbols stay sharp only without smoothing.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(QRectF(picture->x, picture->y, picture->width, picture->height), picture->picture);
        }
    } else if (dynamic_cast<const ReportRule *>(&item)) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(QPointF(0, item.y), QPointF(bandWidth, item.y));
    }
}

}  // namespace

bool RenderReport(Report &report, QPainter &painter, double dotsPerInch, const std::function<bool()> &newPage) {
    // The report's hook runs before the page size and bands are read, so its changes to them take
    // effect in this run.
    if (report.beforePrint) report.beforePrint(report);
    const int pageHeight = mmToLayoutPixels(report.page.heightMm - report.page.topMm - report.page.bottomMm);
    const int pageWidth = report.pageWidthPixels();
    const double scale = dotsPerInch / kLayoutDpi;
    painter.save();
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    int top = 0;
    bool ok = true;
    for (const auto &band : report.bands()) {
        // The hook comes before the enabled and height checks because it may change both. A
        // disabled band takes up no space.
        if (band->beforePrint) band->beforePrint(*band);
        if (!band->enabled) continue;
        // With a page height of 1122 and top at 1000, a band of 122 still fits and one of 123
        // moves to a new page. The top > 0 test lets a band taller than the page print at the top
        // of one instead of asking for another page first.
        if (top > 0 && top + band->height > pageHeight) {
            // The saved state is closed before newPage because the callback may end and restart
            // the painter. Each path then saves again, the failing one too, to match the restore
            // after the loop.
            painter.restore();
            if (!newPage()) {
                ok = false;
                painter.save();
                break;
            }
            painter.save();
            painter.scale(scale, scale);
            painter.setPen(Qt::black);
            top = 0;
        }
        painter.save();
        painter.translate(0, top);
        for (const auto &item : band->items())
            if (item->visible) paintItem(painter, *item, pageWidth);
        painter.restore();
        top += band->height;
    }
    painter.restore();
    // Runs after a failed page as well, so a hook can rely on it to undo what beforePrint did.
    if (report.afterPrint) report.afterPrint(report);
    return ok;
}

std::vector<QImage> RenderReportToImages(Report &report, double dotsPerInch) {
    // The image covers the whole sheet, margins included, so the painter is moved to the margin
    // corner to meet RenderReport's origin.
    const QSize size(static_cast<int>(std::lround(report.page.widthMm / kMmPerInch * dotsPerInch)),
                     static_cast<int>(std::lround(report.page.heightMm / kMmPerInch * dotsPerInch)));
    const QPointF origin(report.page.leftMm / kMmPerInch * dotsPerInch, report.page.topMm / kMmPerInch * dotsPerInch);
    std::vector<QImage> pages;
    auto startPage = [&] {
        pages.emplace_back(size, QImage::Format_RGB32);
        pages.back().fill(Qt::white);
        pages.back().setDotsPerMeterX(static_cast<int>(std::lround(dotsPerInch / 0.0254)));
        pages.back().setDotsPerMeterY(static_cast<int>(std::lround(dotsPerInch / 0.0254)));
    };
    startPage();
    QPainter painter(&pages.back());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(origin);
    RenderReport(report, painter, dotsPerInch, [&] {
        // The painter must let go of the current image first, since adding a page can reallocate
        // the vector and move the images. Starting it again resets its state, hence the repeated
        // hints and origin.
        painter.end();
        startPage();
        painter.begin(&pages.back());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(origin);
        return true;
    });
    painter.end();
    return pages;
}

}  // namespace tovan
