/*
 * Builds and searches the in-memory model of a printed layout: a report owns bands, and a band
 * owns labels, text blocks, pictures and rules. Designs add bands and items once, and later code
 * reaches them by name to change captions or positions in place. A wrong name or kind throws
 * std::logic_error, so a mismatch between design and code shows up at the first lookup.
 */
#include "cashier/printing/Report.h"

#include <cmath>
#include <stdexcept>

namespace tovan {

namespace {
constexpr double kMmPerInch = 25.4;
// Positions are counted in pixels of 1/96 inch, so one millimetre is about 3.78 pixels.
constexpr double kLayoutDpi = 96.0;
}  // namespace

ReportItem::ReportItem(QString name, int x_, int y_, int width_, int height_)
    : x(x_), y(y_), width(width_), height(height_), name_(std::move(name)) {}

ReportLabel::ReportLabel(QString name, QString caption_, int x_, int y_, int width_, int height_, ReportFont font_,
                         TextAlign align_)
    : ReportItem(std::move(name), x_, y_, width_, height_), caption(std::move(caption_)), font(font_), align(align_) {}

ReportTextBlock::ReportTextBlock(QString name, int x_, int y_, int width_, int height_, ReportFont font_,
                                 TextAlign align_)
    : ReportItem(std::move(name), x_, y_, width_, height_), font(font_), align(align_) {}

ReportPicture::ReportPicture(QString name, int x_, int y_, int width_, int height_)
    : ReportItem(std::move(name), x_, y_, width_, height_) {}

ReportRule::ReportRule(QString name, int y_) : ReportItem(std::move(name), 0, y_, 0, 1) {}

ReportBand::ReportBand(QString name, BandKind kind, int height_)
    : height(height_), name_(std::move(name)), kind_(kind) {}

// The reference is taken before the move, which leaves the local pointer null. It refers to the
// heap object, so it stays valid while the band keeps the item, even as more are added.
ReportLabel &ReportBand::addLabel(const QString &name, const QString &caption, int x, int y, int width, int height,
                                  ReportFont font, TextAlign align) {
    auto item = std::make_unique<ReportLabel>(name, caption, x, y, width, height, font, align);
    auto &ref = *item;
    items_.push_back(std::move(item));
    return ref;
}

ReportTextBlock &ReportBand::addTextBlock(const QString &name, int x, int y, int width, int height, ReportFont font,
                                          TextAlign align) {
    auto item = std::make_unique<ReportTextBlock>(name, x, y, width, height, font, align);
    auto &ref = *item;
    items_.push_back(std::move(item));
    return ref;
}

ReportPicture &ReportBand::addPicture(const QString &name, int x, int y, int width, int height) {
    auto item = std::make_unique<ReportPicture>(name, x, y, width, height);
    auto &ref = *item;
    items_.push_back(std::move(item));
    return ref;
}

// A rule added without a name cannot be found later, since find() skips empty names.
void ReportBand::addRule(int y) {
    items_.push_back(std::make_unique<ReportRule>(QString(), y));
}

ReportRule &ReportBand::addRule(const QString &name, int y) {
    items_.push_back(std::make_unique<ReportRule>(name, y));
    return static_cast<ReportRule &>(*items_.back());
}

// Gives the first match when names repeat, and null when there is none, which lets Report::item()
// go on to the next band.
ReportItem *ReportBand::find(const QString &name) const {
    for (const auto &item : items_)
        if (!name.isEmpty() && item->name() == name) return item.get();
    return nullptr;
}

Report::Report(QString name, PageLayout page_) : page(page_), name_(std::move(name)) {}

ReportBand &Report::addBand(const QString &name, BandKind kind, int height) {
    bands_.push_back(std::make_unique<ReportBand>(name, kind, height));
    return *bands_.back();
}

ReportBand &Report::band(const QString &name) const {
    for (const auto &b : bands_)
        if (b->name() == name) return *b;
    throw std::logic_error("layout " + name_.toStdString() + " has no band " + name.toStdString());
}

ReportItem &Report::item(const QString &name) const {
    for (const auto &b : bands_)
        if (auto *found = b->find(name)) return *found;
    throw std::logic_error("layout " + name_.toStdString() + " has no item " + name.toStdString());
}

template <typename T>
static T &itemAs(const Report &report, const QString &name) {
    // Asking label() for the name of a picture ends in the throw below, not in a wrong cast.
    auto *typed = dynamic_cast<T *>(&report.item(name));
    if (!typed) throw std::logic_error("item " + name.toStdString() + " has another kind");
    return *typed;
}

ReportLabel &Report::label(const QString &name) const { return itemAs<ReportLabel>(*this, name); }
ReportTextBlock &Report::textBlock(const QString &name) const { return itemAs<ReportTextBlock>(*this, name); }
ReportPicture &Report::picture(const QString &name) const { return itemAs<ReportPicture>(*this, name); }

// Shifts add up: moving by 5 twice takes an item from x 10 to 20. Callers that want a single shift
// have to keep track of it themselves.
void Report::moveItemsRight(int pixels) {
    for (const auto &b : bands_)
        for (const auto &item : b->items())
            if (item->movesSideways()) item->x += pixels;
}

// The width between the side margins, rounded to the nearest pixel: an 80 mm page with margins of
// 4 mm leaves 72 mm, and 72 / 25.4 * 96 = 272.1 gives 272.
int Report::pageWidthPixels() const {
    return static_cast<int>(std::lround((page.widthMm - page.leftMm - page.rightMm) / kMmPerInch * kLayoutDpi));
}

}  // namespace tovan
