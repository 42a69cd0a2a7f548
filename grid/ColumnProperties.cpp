/*
 * Setters store a value and then report it to the grid's listener together with the kind of
 * change. A title has no index or listener of its own and reports through its column. Caption and
 * visibility are compared first and stay silent when nothing changes; the other setters here
 * report on each call.
 */
#include "grid/ColumnProperties.h"

#include <QMenu>
#include <algorithm>

using tovan::ColumnChange;

void TColumnTitle::SetCaption(const QString &caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    column_.Changed(ColumnChange::Title);
}

void TColumnTitle::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    column_.Changed(ColumnChange::Look);
}

void TColumnTitle::SetFont(const QFont &font) {
    font_ = font;
    column_.Changed(ColumnChange::Title);
}

void TColumnTitle::SetFontColor(const QColor &color) {
    fontColor_ = color;
    column_.Changed(ColumnChange::Look);
}

// The title keeps a reference to this column, so the object must stay where it was built.
TColumnProperties::TColumnProperties(tovan::ColumnListener &grid, int index, const QFont &gridFont,
                                     const QColor &windowColor)
    : grid_(grid), index_(index), title_(*this), color_(windowColor), font_(gridFont) {
    // Written to the field and not through SetFont, so the listener hears nothing during
    // construction.
    title_.font_ = gridFont;
}

void TColumnProperties::SetWidth(int width) {
    // A negative width is stored as 0.
    width_ = std::max(width, 0);
    Changed(ColumnChange::Width);
}

void TColumnProperties::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Changed(ColumnChange::Visible);
}

void TColumnProperties::SetColor(const QColor &color) {
    color_ = color;
    Changed(ColumnChange::Look);
}

void TColumnProperties::SetFont(const QFont &font) {
    font_ = font;
    Changed(ColumnChange::Look);
}

void TColumnProperties::SetFontColor(const QColor &color) {
    fontColor_ = color;
    Changed(ColumnChange::Look);
}

void TColumnProperties::SetHAlign(TAlignment alignment) {
    hAlign_ = alignment;
    Changed(ColumnChange::Look);
}

void TColumnProperties::SetVAlign(TVerticalAlignment alignment) {
    vAlign_ = alignment;
    Changed(ColumnChange::Look);
}

void TColumnProperties::SetWordWrap(bool on) {
    wordWrap_ = on;
    Changed(ColumnChange::Look);
}

void TColumnProperties::SetEndEllipsis(bool on) {
    endEllipsis_ = on;
    Changed(ColumnChange::Look);
}

void TColumnProperties::SetGroupIndex(int index) {
    groupIndex_ = index;
    Changed(ColumnChange::Look);
}

void TColumnProperties::SetReadOnly(bool on) {
    readOnly_ = on;
    Changed(ColumnChange::Look);
}

// Writes the fields directly, so ColumnChanged is not called and the listener learns nothing of
// the new width and colours from here.
void TColumnProperties::ResetToDefaults(const QColor &windowColor) {
    color_ = windowColor;
    hAlign_ = taLeftJustify;
    vAlign_ = vaTop;
    readOnly_ = false;
    width_ = kDefaultWidth;
}
