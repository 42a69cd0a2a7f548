#pragma once
// Column descriptors of TExtStringGrid: title, width, colours, alignment and wrapping of one
// grid column. Every change is passed to the grid, which redraws or relays out what it affects.
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include <QMenu>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVerticalAlignment { vaTop, vaCenter, vaBottom };

namespace tovan {

enum class ColumnChange { Width, Visible, Title, Look };

class ColumnListener {
public:
    virtual void ColumnChanged(int index, ColumnChange change) = 0;

protected:
    ~ColumnListener() = default;
};

}  // namespace tovan

class TColumnProperties;

class TColumnTitle {
public:
    const QString &Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    const QFont &Font() const { return font_; }
    void SetFont(const QFont &font);
    const QColor &FontColor() const { return fontColor_; }
    void SetFontColor(const QColor &color);

private:
    friend class TColumnProperties;
    explicit TColumnTitle(TColumnProperties &column) : column_(column) {}
    TColumnProperties &column_;
    QString caption_;
    TAlignment alignment_ = taLeftJustify;
    QFont font_;
    QColor fontColor_ = Qt::black;
};

class TColumnProperties {
public:
    static constexpr int kDefaultWidth = 64;

    TColumnProperties(tovan::ColumnListener &grid, int index, const QFont &gridFont, const QColor &windowColor);
    TColumnProperties(const TColumnProperties &) = delete;
    TColumnProperties &operator=(const TColumnProperties &) = delete;

    int Index() const { return index_; }

    TColumnTitle &Title() { return title_; }
    const TColumnTitle &Title() const { return title_; }

    // While the column is hidden a new width is only remembered; showing it again uses it.
    int Width() const { return width_; }
    void SetWidth(int width);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    const QColor &color() const { return color_; }
    void SetColor(const QColor &color);
    const QFont &font() const { return font_; }
    void SetFont(const QFont &font);
    const QColor &FontColor() const { return fontColor_; }
    void SetFontColor(const QColor &color);

    TAlignment HAlign() const { return hAlign_; }
    void SetHAlign(TAlignment alignment);
    TVerticalAlignment VAlign() const { return vAlign_; }
    void SetVAlign(TVerticalAlignment alignment);

    // AutoColWidth is always the opposite of WordWrap.
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    bool AutoColWidth() const { return !wordWrap_; }
    void SetAutoColWidth(bool on) { SetWordWrap(!on); }
    bool EndEllipsis() const { return endEllipsis_; }
    void SetEndEllipsis(bool on);
    // Stored only: rows never change height by themselves.
    bool AutoRowHeight() const { return autoRowHeight_; }
    void SetAutoRowHeight(bool on) { autoRowHeight_ = on; }

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    QMenu *PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu *menu) { popupMenu_ = menu; }

    // Back to the defaults of colour, alignment, width and read-only; the rest stays.
    void ResetToDefaults(const QColor &windowColor);

private:
    friend class TColumnTitle;
    void Changed(tovan::ColumnChange change) { grid_.ColumnChanged(index_, change); }

    tovan::ColumnListener &grid_;
    int index_;
    TColumnTitle title_;
    int width_ = kDefaultWidth;
    bool visible_ = true;
    QColor color_;
    QFont font_;
    QColor fontColor_ = Qt::black;
    TAlignment hAlign_ = taLeftJustify;
    TVerticalAlignment vAlign_ = vaTop;
    bool wordWrap_ = false;
    bool endEllipsis_ = false;
    bool autoRowHeight_ = false;
    int groupIndex_ = 0;
    bool readOnly_ = false;
    QPointer<QMenu> popupMenu_;
};

// Always exactly one descriptor per grid column.
class TExtStringGridColumns {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TColumnProperties &operator[](int index) { return *items_.at(static_cast<size_t>(index)); }
    const TColumnProperties &operator[](int index) const { return *items_.at(static_cast<size_t>(index)); }

private:
    friend class TExtStringGrid;
    std::vector<std::unique_ptr<TColumnProperties>> items_;
};
