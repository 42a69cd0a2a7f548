#pragma once
// A titled group of radio items laid out in columns, refilled as a whole (the item lists of
// the cashier, transactions and member pages).
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &title, const QString &name, QWidget *parent);

    void SetItems(const QStringList &items, int columns);
    const QStringList &Items() const { return items_; }
    int Columns() const { return columns_; }
    // -1: no item selected.
    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    // The cashier chose an item.
    void Click(int index);

private:
    QButtonGroup *buttons_;
    QGridLayout *grid_;
    QStringList items_;
    int columns_ = 1;
};
