/*
 * Keeps one radio button per item, with the item's position as its button-group id, so the group's
 * checked id doubles as the selected index. SetItems replaces the buttons as a whole and leaves
 * none of the new ones checked.
 */
#include "cashier/TRadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString &title, const QString &name, QWidget *parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)), grid_(new QGridLayout(this)) {
    setObjectName(name);
    buttons_->setExclusive(true);
    connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::Click);
}

void TRadioGroup::SetItems(const QStringList &items, int columns) {
    for (QAbstractButton *button : buttons_->buttons()) {
        buttons_->removeButton(button);
        delete button;
    }
    items_ = items;
    // The column count divides below, so it is at least 1. With 3 columns, item 4 lands in row 1,
    // column 1.
    columns_ = std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i], this);
        radio->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        buttons_->addButton(radio, i);
        grid_->addWidget(radio, i / columns_, i % columns_);
        // Qt leaves a child added to an already visible parent hidden until it is shown.
        radio->show();
    }
}

int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton *button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button; dropping exclusivity clears it.
    buttons_->setExclusive(false);
    for (QAbstractButton *button : buttons_->buttons()) button->setChecked(false);
    buttons_->setExclusive(true);
}
