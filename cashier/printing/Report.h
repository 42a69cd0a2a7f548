#pragma once
// A small banded report: bands stacked from the top of the page, each holding labels,
// multi-line text blocks, pictures and rule lines at fixed positions. Positions, sizes and
// font heights are layout pixels (96 per inch); the page is given in millimetres.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tovan {

class ReportBand;
class Report;

enum class TextAlign { Left, Centre, Right };

class ReportItem {
public:
    ReportItem(QString name, int x, int y, int width, int height);
    virtual ~ReportItem() = default;
    ReportItem(const ReportItem &) = delete;
    ReportItem &operator=(const ReportItem &) = delete;

    const QString &name() const { return name_; }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    // Rule lines span the band and stay put when a layout is moved sideways.
    virtual bool movesSideways() const { return true; }

private:
    QString name_;
};

struct ReportFont {
    int pixelHeight = 16;
    bool bold = false;
};

// One line of text: a fixed caption or a value filled by the program.
class ReportLabel : public ReportItem {
public:
    ReportLabel(QString name, QString caption, int x, int y, int width, int height, ReportFont font,
                TextAlign align);
    QString caption;
    ReportFont font;
    TextAlign align;
};

// Lines of text drawn one under the other, each (font height + 1) pixels high.
class ReportTextBlock : public ReportItem {
public:
    ReportTextBlock(QString name, int x, int y, int width, int height, ReportFont font, TextAlign align);
    QStringList lines;
    ReportFont font;
    TextAlign align;
    int lineHeight() const { return font.pixelHeight + 1; }
};

class ReportPicture : public ReportItem {
public:
    ReportPicture(QString name, int x, int y, int width, int height);
    QImage picture;   // drawn stretched to the item's size; nothing when null
};

// A full-width thin line.
class ReportRule : public ReportItem {
public:
    ReportRule(QString name, int y);
    bool movesSideways() const override { return false; }
};

enum class BandKind { Title, Detail, Child };

class ReportBand {
public:
    ReportBand(QString name, BandKind kind, int height);
    ReportBand(const ReportBand &) = delete;
    ReportBand &operator=(const ReportBand &) = delete;

    const QString &name() const { return name_; }
    BandKind kind() const { return kind_; }
    int height;
    bool enabled = true;
    // Runs before the band prints; may change items, the height or `enabled`.
    std::function<void(ReportBand &)> beforePrint;

    ReportLabel &addLabel(const QString &name, const QString &caption, int x, int y, int width, int height,
                          ReportFont font, TextAlign align = TextAlign::Left);
    ReportTextBlock &addTextBlock(const QString &name, int x, int y, int width, int height, ReportFont font,
                                  TextAlign align = TextAlign::Left);
    ReportPicture &addPicture(const QString &name, int x, int y, int width, int height);
    void addRule(int y);
    // A rule that the layout's code switches on and off by its name.
    ReportRule &addRule(const QString &name, int y);

    const std::vector<std::unique_ptr<ReportItem>> &items() const { return items_; }
    ReportItem *find(const QString &name) const;

private:
    QString name_;
    BandKind kind_;
    std::vector<std::unique_ptr<ReportItem>> items_;
};

struct PageLayout {
    double widthMm = 80;
    double heightMm = 297;
    double leftMm = 0;
    double topMm = 0;
    double rightMm = 0;
    double bottomMm = 0;
};

// Every layout of the terminal prints its bands once, in order: there is no data source
// whose rows could repeat a band or leave the page empty.
class Report {
public:
    Report(QString name, PageLayout page);
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const QString &name() const { return name_; }
    PageLayout page;
    std::function<void(Report &)> beforePrint;
    std::function<void(Report &)> afterPrint;

    ReportBand &addBand(const QString &name, BandKind kind, int height);
    const std::vector<std::unique_ptr<ReportBand>> &bands() const { return bands_; }
    ReportBand &band(const QString &name) const;

    // Items by name across all bands; a missing name is a fault in the layout's code.
    ReportItem &item(const QString &name) const;
    ReportLabel &label(const QString &name) const;
    ReportTextBlock &textBlock(const QString &name) const;
    ReportPicture &picture(const QString &name) const;

    // Moves every label, text block and picture right by `pixels`.
    void moveItemsRight(int pixels);

    // Page width in layout pixels.
    int pageWidthPixels() const;

private:
    QString name_;
    std::vector<std::unique_ptr<ReportBand>> bands_;
};

}  // namespace tovan
