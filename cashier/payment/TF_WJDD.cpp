/*
 * Shows unsettled payments from the journal in a table and lets the cashier act on one of them.
 * Refill reads the journal and rebuilds the rows, and its false result tells the caller that there
 * is nothing to show. The two action buttons take the bill number from the selected row and hand
 * it to the follow-up, whose Settled signal refreshes the visible list.
 */
#include "cashier/payment/TF_WJDD.h"

#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PaymentFollowUp.h"
#include "session/tF_dialogbox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The parent given here owns the button and deletes it, so callers keep plain pointers.
QToolButton *button(QWidget *parent, const QString &name, const QString &caption) {
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setMinimumSize(120, 36);
    return b;
}

// A code payment by its way, every other record by its kind.
QString kindName(const tovan::JournalEntry &e) {
    if (e.kind != tovan::JournalKind::CodePayment) return tovan::JournalKindName(e.kind);
    return e.way == tovan::PaymentWay::Alipay ? QStringLiteral("支付宝") : QStringLiteral("微信");
}

}  // namespace

// Both references are kept, so the journal and the follow-up must outlive the dialog. The window
// flags ask for a title bar without a close button.
TF_WJDD::TF_WJDD(tovan::PaymentJournal &journal, tovan::PaymentFollowUp &followUp, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      journal_(journal), followUp_(followUp) {
    setObjectName(QStringLiteral("TF_WJDD"));
    resize(760, 320);
    Lab_title = new QLabel(tovan::kUnsettledTitle, this);
    Lab_title->setObjectName(QStringLiteral("Lab_title"));
    Grid_WJDD = new QTableWidget(0, 6, this);
    Grid_WJDD->setObjectName(QStringLiteral("Grid_WJDD"));
    Grid_WJDD->setHorizontalHeaderLabels({QStringLiteral("单号"), QStringLiteral("类型"), QStringLiteral("金额"),
                                          QStringLiteral("会员/订单"), QStringLiteral("时间"), QStringLiteral("收银员")});
    // One whole row at a time and no editing: the text in column 0 is later read back as the bill
    // number of the chosen payment.
    Grid_WJDD->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_WJDD->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_WJDD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_WJDD->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid_WJDD->verticalHeader()->hide();
    spd_cx = button(this, QStringLiteral("spd_cx"), QStringLiteral("立即查询"));
    spd_gb = button(this, QStringLiteral("spd_gb"), QStringLiteral("关闭订单"));
    spd_qd = button(this, QStringLiteral("spd_qd"), QStringLiteral("确定"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(spd_cx);
    buttons->addWidget(spd_gb);
    buttons->addStretch();
    buttons->addWidget(spd_qd);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Lab_title);
    layout->addWidget(Grid_WJDD);
    layout->addLayout(buttons);
    connect(spd_cx, &QToolButton::clicked, this, &TF_WJDD::spd_cxClick);
    connect(spd_gb, &QToolButton::clicked, this, &TF_WJDD::spd_gbClick);
    connect(spd_qd, &QToolButton::clicked, this, &QDialog::accept);
    // A hidden dialog ignores the signal, as it would otherwise do needless work or accept itself.
    // When the last open payment settles while the list is shown, the dialog closes by itself.
    connect(&followUp_, &tovan::PaymentFollowUp::Settled, this, [this] {
        if (isVisible() && !Refill()) accept();
    });
}

bool TF_WJDD::Refill() {
    const std::vector<tovan::JournalEntry> open = journal_.Unsettled();
    Grid_WJDD->setRowCount(static_cast<int>(open.size()));
    for (int row = 0; row < static_cast<int>(open.size()); ++row) {
        const tovan::JournalEntry &e = open[static_cast<size_t>(row)];
        // The order must match the header captions, and the bill number must stay first because
        // selectedBill reads column 0.
        const QStringList cells{e.billNumber, kindName(e), tovan::FenText(e.fen), e.subject,
                                e.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), e.cashier};
        for (int column = 0; column < cells.size(); ++column)
            Grid_WJDD->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // The first row is chosen only when no row is current, so a refresh does not throw the cashier
    // back to the top.
    if (!open.empty() && Grid_WJDD->currentRow() < 0) Grid_WJDD->selectRow(0);
    return !open.empty();
}

void TF_WJDD::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    setWindowTitle(tovan::kUnsettledTitle);
    // Centres the window: 760 by 320 on a 1920 by 1080 screen goes to 580, 380.
    if (const QScreen *screen = this->screen())
        move(screen->size().width() / 2 - width() / 2, screen->size().height() / 2 - height() / 2);
    tovan::BringProgramToFront(this);
}

// Empty when no row is current or the row has no item; both click handlers then do nothing.
QString TF_WJDD::selectedBill() const {
    const int row = Grid_WJDD->currentRow();
    const QTableWidgetItem *item = row >= 0 ? Grid_WJDD->item(row, 0) : nullptr;
    return item ? item->text() : QString();
}

// The table is not touched here; a payment that settles leaves it through the Settled connection.
void TF_WJDD::spd_cxClick() {
    const QString bill = selectedBill();
    if (!bill.isEmpty()) followUp_.QueryNow(bill);
}

void TF_WJDD::spd_gbClick() {
    const QString bill = selectedBill();
    if (!bill.isEmpty()) followUp_.CloseNow(bill);
}
