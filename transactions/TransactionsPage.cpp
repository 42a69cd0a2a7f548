/*
 * Builds the transactions page and runs its queries. A button gathers period, order type and
 * payment type into BackgroundParams, start hands them to the host, and Reply later gets the text
 * with its request kind and fills a grid. The list and the statistics grid lie on the same spot,
 * and the query buttons show one and hide the other. A click on a list row fills selected_, which
 * the refund and invoice signals carry on, and pressing the list button clears it.
 */
#include "transactions/TransactionsPage.h"

#include <QApplication>

#include "cashier/CashierPageSetup.h"
#include "cashier/Controls.h"
#include "cashier/MainSwitches.h"
#include "cashier/payment/PaymentJournal.h"
#include "grid/StatisticsChart.h"
#include "orders/handover/TF_JBD.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/utilities/GridExport.h"
#include "session/tF_dialogbox.h"

namespace tovan {

namespace {

constexpr int kPageWidth = 1103, kGridTop = 156, kGridHeight = 410;
// Positions in the title lists below, and so in the cells that insert_data and insert_dataTJ push.
// Fee and received stand at 7 and 8 in both grids; the day, count and amount columns serve the
// chart of the statistics grid, and the remark column exists in the list only.
constexpr int kDayColumn = 1, kCountColumn = 4, kAmountColumn = 6;
constexpr int kFeeColumn = 7, kReceivedColumn = 8, kRemarkColumn = 10;
constexpr int kRemarkWidth = 100;
constexpr int kSyncRefusalSeconds = 4;
const QString kStatisticsFlag = QStringLiteral("sjtj");
const QString kDayFormat = QStringLiteral("yyyy年MM月dd日");
const QString kMonthFormat = QStringLiteral("yyyy年MM月");

// The number of titles sets the number of columns, and their order must match the order in which
// insert_data pushes its cells.
const QStringList kListTitles = {QStringLiteral("序号"),     QStringLiteral("交易时间"), QStringLiteral("商户订单号"),
                                 QStringLiteral("交易单号"), QStringLiteral("交易状态"), QStringLiteral("优惠金额"),
                                 QStringLiteral("订单金额"), QStringLiteral("手续费"),   QStringLiteral("实收"),
                                 QStringLiteral("门店信息"), QStringLiteral("备注")};
const QStringList kStatisticsTitles = {QStringLiteral("序号"),   QStringLiteral("交易时间"), QStringLiteral("门店"),
                                       QStringLiteral("交易状态"), QStringLiteral("笔数"),   QStringLiteral("优惠金额"),
                                       QStringLiteral("金额"),   QStringLiteral("手续费"),   QStringLiteral("实收")};

// Both grids get the same place and size, so one covers the other. They start with the title row
// and one empty data row, and the parent widget owns them.
TExtStringGrid *makeGrid(QWidget *parent, const QString &name, const QStringList &titles) {
    auto *grid = new TExtStringGrid(parent);
    grid->setObjectName(name);
    grid->setGeometry(10, kGridTop, kPageWidth - 20, kGridHeight);
    grid->SetColCount(static_cast<int>(titles.size()));
    grid->SetRowCount(2);
    for (int c = 0; c < titles.size(); ++c) grid->Columns()[c].Title().SetCaption(titles[c]);
    return grid;
}

// Empties a grid to its title row and one empty data row.
void emptyGrid(TExtStringGrid &grid) {
    // Going down to the title row first removes the old data rows; asking for two rows at once
    // would not remove the first of them.
    grid.SetRowCount(1);
    grid.SetRowCount(2);
}

// Widths apply from column 0 on. A shorter list leaves the remaining columns as they are; a longer
// one would reach past the last column.
void setWidths(TExtStringGrid &grid, std::initializer_list<int> widths) {
    int c = 0;
    for (const int w : widths) grid.Columns()[c++].SetWidth(w);
}

}  // namespace

// Painting is switched off while the cells are written, so a long reply does not redraw the grid
// cell by cell. It must be switched on again at the end, or the grid would stay frozen.
void FillGrid(TExtStringGrid &grid, const GridRows &rows) {
    grid.setUpdatesEnabled(false);
    grid.SetRowCount(1);
    // One title row plus the data rows, with at least one of these kept: 5 records give 6 rows,
    // none gives 2.
    grid.SetRowCount(std::max(rows.Rows(), 1) + 1);
    // Takes the smaller count, so rows that are wider or narrower than the grid never lead to a
    // cell outside either.
    const int columns = std::min(rows.columns, grid.ColCount());
    for (int r = 0; r < rows.Rows(); ++r)
        for (int c = 0; c < columns; ++c) grid.SetCellUtf8(c, r + 1, rows.Cell(c, r));
    grid.setUpdatesEnabled(true);
}

TransactionsPage::TransactionsPage(MainContext &host, QWidget *parent)
    : MainPage(QStringLiteral("pl5"), parent), host_(host) {
    setStyleSheet(QStringLiteral("QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;"
                                 "font-size:16px;} #SpeedButton65{background:#2d7dd2;color:white;}"));
    buildControls();
    buildGrids();
    // The first radio item is chosen before its signal is connected, so the handler has to be
    // called once by hand to set the date caption, the display format and the visibility of the
    // second date.
    RadioGroup1Click();
}

// Defined here, where TF_JBD is a complete type, as the unique pointer handover_ needs for
// deleting the window.
TransactionsPage::~TransactionsPage() = default;

void TransactionsPage::buildControls() {
    RadioGroup1 = new TRadioGroup(QStringLiteral("统计方式"), QStringLiteral("RadioGroup1"), this);
    RadioGroup1->SetItems({QStringLiteral("某日"), QStringLiteral("某月"), QStringLiteral("时间段")}, 3);
    RadioGroup1->SetItemIndex(0);
    RadioGroup1->setGeometry(10, 5, 260, 60);
    connect(RadioGroup1, &TRadioGroup::Click, this, &TransactionsPage::RadioGroup1Click);

    lb_tj = Label(this, QStringLiteral("lb_tj"), QString(), QRect(280, 25, 70, 30));
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setGeometry(350, 25, 160, 30);
    l_dao = Label(this, QStringLiteral("l_dao"), QStringLiteral("到"), QRect(515, 25, 20, 30));
    d_p2 = new QDateEdit(QDate::currentDate(), this);
    d_p2->setObjectName(QStringLiteral("d_p2"));
    d_p2->setCalendarPopup(true);
    d_p2->setDisplayFormat(kDayFormat);
    d_p2->setGeometry(540, 25, 160, 30);

    RadioGroup2 = new TRadioGroup(QStringLiteral("订单类型"), QStringLiteral("RadioGroup2"), this);
    RadioGroup2->SetItems({QStringLiteral("全部"), QStringLiteral("消费"), QStringLiteral("退款")}, 3);
    RadioGroup2->SetItemIndex(0);
    RadioGroup2->setGeometry(710, 5, 230, 60);
    // Gets no items yet; PageActivate fills them in, since they depend on the session and the
    // program folder.
    Radio_ZF = new TRadioGroup(QStringLiteral("支付类型"), QStringLiteral("Radio_ZF"), this);
    Radio_ZF->setGeometry(10, 68, 420, 80);

    // Takes the member pointer by reference, so that creating the button, storing it and
    // connecting it happen in one step.
    const auto button = [this](QToolButton *&b, const QString &name, const QString &caption, int x,
                               void (TransactionsPage::*slot)()) {
        b = FlatButton(this, name, caption);
        b->setGeometry(x, 90, 90, 44);
        connect(b, &QToolButton::clicked, this, slot);
    };
    button(SpeedButton65, QStringLiteral("SpeedButton65"), QStringLiteral("查询"), 445, &TransactionsPage::SpeedButton65Click);
    button(SpeedButton71, QStringLiteral("SpeedButton71"), QStringLiteral("统计"), 540, &TransactionsPage::SpeedButton71Click);
    button(SpeedButton5, QStringLiteral("SpeedButton5"), QStringLiteral("同步"), 635, &TransactionsPage::SpeedButton5Click);
    button(SpeedButton72, QStringLiteral("SpeedButton72"), QStringLiteral("存盘"), 730, &TransactionsPage::SpeedButton72Click);

    // These buttons sit in a panel of the same size, because PageActivate shows or hides the panel
    // and the button goes with it. Their clicks are connected separately below.
    const auto panelButton = [this](QWidget *&panel, const QString &panelName, QToolButton *&b, const QString &name,
                                    const QString &caption, int x) {
        panel = Panel(this, panelName, QRect(x, 90, 90, 44));
        b = FlatButton(panel, name, caption);
        b->setGeometry(0, 0, 90, 44);
    };
    panelButton(Panel_TK, QStringLiteral("Panel_TK"), SpeedButton76, QStringLiteral("SpeedButton76"),
                QStringLiteral("退款"), 825);
    panelButton(Pan_JB, QStringLiteral("Pan_JB"), spd_JBD, QStringLiteral("spd_JBD"), QStringLiteral("交班"), 920);
    panelButton(Pane_FP, QStringLiteral("Pane_FP"), spd_FP, QStringLiteral("spd_FP"), QStringLiteral("发票"), 1010);
    connect(SpeedButton76, &QToolButton::clicked, this, &TransactionsPage::SpeedButton54Click);
    connect(spd_JBD, &QToolButton::clicked, this, &TransactionsPage::spd_JBDClick);
    connect(spd_FP, &QToolButton::clicked, this, &TransactionsPage::spd_FPClick);
}

void TransactionsPage::buildGrids() {
    StringGrid1 = makeGrid(this, QStringLiteral("StringGrid1"), kListTitles);
    // Selects whole rows, since a click stands for an order and not for a single cell.
    StringGrid1->SetOptions(StringGrid1->Options() | TExtStringGrid::goRowSelect);
    EStringGrid1 = makeGrid(this, QStringLiteral("EStringGrid1"), kStatisticsTitles);
    EStringGrid1->hide();
    spd_TB = FlatButton(this, QStringLiteral("spd_TB"), QStringLiteral("图表"));
    spd_TB->setGeometry(kPageWidth - 100, 15, 90, 44);
    // The chart takes the statistics grid and its button by reference, so both must exist before
    // it.
    Chart = new StatisticsChart(*EStringGrid1, *spd_TB, this);
    Chart->setObjectName(QStringLiteral("Chart"));
    connect(StringGrid1, &TExtStringGrid::OnClick, this, &TransactionsPage::StringGrid1Click);
    // Centred on the grid: 551 - 150 = 401 from the left and 361 - 20 = 341 from the top.
    ExportProgress = Label(this, QStringLiteral("ExportProgress"), QString(),
                           QRect(kPageWidth / 2 - 150, kGridTop + kGridHeight / 2 - 20, 300, 40));
    ExportProgress->setAlignment(Qt::AlignCenter);
    ExportProgress->setStyleSheet(QStringLiteral("background:#fff8dc;border:1px solid #d0b060;"));
    ExportProgress->hide();
}

// The index of the last list query is kept as the tooltip text of the query button. Before the
// first query the tooltip is no number, and the result is -1.
int TransactionsPage::LastQueryTypeIndex() const {
    bool ok = false;
    const int index = SpeedButton65->toolTip().toInt(&ok);
    return ok ? index : -1;
}

int TransactionsPage::notify(const QString &text, int seconds) { return host_.Notify(Notice{text, 1, seconds}); }

// --- what the session and the files decide ---

void TransactionsPage::PageActivate() {
    const ProgramFolder &folder = host_.Folder();
    const SessionInfo &session = Session();
    // The two files in the program folder and the session's payment types together decide which
    // payment types are offered.
    const PaymentTypeButtons types = DecidePaymentTypes(folder.Has(QStringLiteral("JF.kvx")),
                                                        folder.Has(QStringLiteral("xj.kvx")), session.PaymentTypes);
    Radio_ZF->SetItems(types.radioItems, types.radioColumns);
    // The items are replaced on each activation, so the choice goes back to the first one.
    Radio_ZF->SetItemIndex(0);
    const MainSwitches switches = DecideMainSwitches(session, Settings(), folder);
    Pan_JB->setVisible(switches.Pan_JB);
    Panel_TK->setVisible(switches.Panel_TK);
    Pane_FP->setVisible(switches.Pane_FP);
    // The rows still carry fee and received amounts, and showList still sets their widths; only
    // the display of both columns is turned off.
    for (TExtStringGrid *grid : {StringGrid1, EStringGrid1})
        for (const int c : {kFeeColumn, kReceivedColumn}) grid->Columns()[c].SetVisible(false);
}

void TransactionsPage::PageEnter() { SpeedButton21Click(); }

// Sets the second date too, even while it is hidden, because the statistics and synchronisation
// checks compare it in every mode.
void TransactionsPage::SpeedButton21Click() {
    DateTimePicker1->setDate(QDate::currentDate());
    d_p2->setDate(QDate::currentDate());
}

void TransactionsPage::RadioGroup1Click() {
    const PeriodMode m = mode();
    lb_tj->setText(m == PeriodMode::Day ? QStringLiteral("统计日期")
                   : m == PeriodMode::Month ? QStringLiteral("统计月份")
                                            : QStringLiteral("从"));
    // Month mode changes only what is displayed. The picker keeps its day, and DatesFor works out
    // the first and last day of the month.
    DateTimePicker1->setDisplayFormat(m == PeriodMode::Month ? kMonthFormat : kDayFormat);
    l_dao->setVisible(m == PeriodMode::Range);
    d_p2->setVisible(m == PeriodMode::Range);
}

// With no item chosen the index is -1, which counts as a single day.
PeriodMode TransactionsPage::mode() const {
    const int index = RadioGroup1->ItemIndex();
    return index == 1 ? PeriodMode::Month : index == 2 ? PeriodMode::Range : PeriodMode::Day;
}

// The kind is passed apart from the choice because synchronisation sends its own kind with the
// dates of the WeChat list. The mode flag is left for the caller to set.
BackgroundParams TransactionsPage::params(int kind, const QueryChoice &choice) const {
    BackgroundParams p;
    p.kind = kind;
    const QueryDates dates = DatesFor(mode(), DateTimePicker1->date(), d_p2->date(), choice.alipayDates);
    p.firstDate = dates.first;
    p.lastDate = dates.last;
    // An order type of -1, with nothing chosen, is sent as 0, the item for all orders.
    p.orderType = QString::number(std::max(RadioGroup2->ItemIndex(), 0));
    p.shops = ShopList(Session().shopid);
    p.paymentTypeId = choice.paymentTypeId;
    return p;
}

// Returns whether the host took the request. Both callbacks take back the wait cursor, which does
// nothing for requests that never set it.
bool TransactionsPage::start(const BackgroundParams &params, int timeoutTicks) {
    WorkerCall call;
    call.replied = [this](int kind, const QString &text) { Reply(kind, text); };
    call.failed = [this](const QString &error) {
        unsetCursor();
        notify(kRequestFailedPrefix + error);
    };
    return host_.BackgroundRequest(params, std::move(call), timeoutTicks);
}

// --- list, statistics, synchronisation ---

void TransactionsPage::SpeedButton65Click() {
    // Cleared before the busy check, so that no order stays selected once its row has gone from
    // the grid. The host's selection keeps only its kind.
    selected_ = {};
    host_.SetSelection(ListSelection{{}, {}, {}, host_.Selection().kind});
    const int index = Radio_ZF->ItemIndex();
    // Written before the checks below, so it tells the index at the last press even when no
    // request goes out.
    SpeedButton65->setToolTip(QString::number(index));
    emptyGrid(*StringGrid1);
    if (host_.BusyGuard()) return;
    // The grids change places only after the busy check, so a refused press leaves the shown grid
    // in front.
    EStringGrid1->hide();
    Chart->Withdraw();
    StringGrid1->show();
    StringGrid1->raise();
    const QueryChoice choice = ListChoice(index);
    // The second date takes part in the request only in range mode, so it is compared only there.
    if (mode() == PeriodMode::Range && RangeReversed(DateTimePicker1->date(), d_p2->date())) {
        notify(kReversedRange);
        return;
    }
    setCursor(Qt::WaitCursor);
    // A request that was not taken brings no reply to reset the cursor, so it is reset here.
    if (!start(params(choice.kind, choice))) unsetCursor();
}

void TransactionsPage::SpeedButton71Click() {
    emptyGrid(*EStringGrid1);
    Chart->Clear();
    if (host_.BusyGuard()) return;
    StringGrid1->hide();
    EStringGrid1->show();
    EStringGrid1->raise();
    Chart->Offer();
    // Every mode compares: the hidden second date keeps what it was last set to.
    if (RangeReversed(DateTimePicker1->date(), d_p2->date())) {
        notify(kReversedRange);
        return;
    }
    const QueryChoice choice = StatisticsChoice(Radio_ZF->ItemIndex());
    BackgroundParams p = params(choice.kind, choice);
    // Marks the request as statistics, on top of the kind that the payment type chose.
    p.modeFlag = kStatisticsFlag;
    // Worked out again without the Alipay form, because the pattern below reads no dashes:
    // February 2024 gives 20240201 and 20240229. The period is stored now since the pickers may
    // have moved by the time the reply arrives.
    const QueryDates period = DatesFor(mode(), DateTimePicker1->date(), d_p2->date(), false);
    statisticsFirst_ = QDate::fromString(period.first, QStringLiteral("yyyyMMdd"));
    statisticsLast_ = QDate::fromString(period.last, QStringLiteral("yyyyMMdd"));
    start(p);
}

void TransactionsPage::SpeedButton5Click() {
    if (host_.BusyGuard()) return;
    // Refused before the dates are looked at, so another payment type gets this notice even with
    // reversed dates.
    if (Radio_ZF->ItemIndex() != kWeChatIndex) {
        notify(kWeChatOnlySync, kSyncRefusalSeconds);
        return;
    }
    if (RangeReversed(DateTimePicker1->date(), d_p2->date())) {
        notify(kReversedRange);
        return;
    }
    // The WeChat choice supplies dates without dashes and an empty payment type id; of its values
    // only the kind is replaced.
    start(params(kSynchronisation, ListChoice(kWeChatIndex)), kSynchronisationTimeout);
}

// Goes by the kind that comes back with the reply and not by the radio buttons, which may have
// been changed while the request ran. The cursor is reset first, so every way out below leaves it
// normal.
void TransactionsPage::Reply(int kind, const QString &text) {
    unsetCursor();
    switch (kind) {
    case kWeChatList:
    case kOtherList:
    case kAlipayList: {
        // Two notices tell the cases apart: a text under 11 characters means no records, while a
        // longer one without a JSON array means the reply could not be read.
        if (text.size() < kShortestReply) {
            notify(kNoListData);
            return;
        }
        const auto rows = insert_data(text.toStdString(), ListRowRules{kind == kAlipayList, Session().FeeRate,
                                                                       Settings().Station.toStdString()});
        if (!rows) {
            notify(kNoReplyData);
            return;
        }
        showList(*rows, kind);
        return;
    }
    case kWeChatStatistics:
    case kOtherStatistics:
    case kAlipayStatistics: {
        // Emptied before the checks, so a reply that is too short or unreadable leaves no earlier
        // rows or figures behind.
        emptyGrid(*EStringGrid1);
        Chart->Clear();
        if (text.size() < kShortestReply) {
            notify(kNoStatisticsData);
            return;
        }
        const int type = std::max(RadioGroup2->ItemIndex(), 0);
        const auto rows = insert_dataTJ(text.toStdString(),
                                        StatisticsRowRules{kind == kAlipayStatistics, Session().FeeRate,
                                                           Session().shopname.toStdString(),
                                                           RadioGroup2->Items().value(type).toStdString()});
        if (!rows) {
            notify(kNoReplyData);
            return;
        }
        showStatistics(*rows);
        return;
    }
    case kSynchronisation: {
        const auto shown = SynchronisationText(text);
        // The outcome is shown as a notice and no grid changes; the list has to be queried again
        // to show new records.
        notify(shown.value_or(kNoReplyData));
        return;
    }
    default: return;
    }
}

void TransactionsPage::showList(const GridRows &rows, int kind) {
    const bool weChat = kind == kWeChatList;
    // The remark column starts at width 0 on every reply and is widened below only when some row
    // has a remark, so an earlier reply's width does not linger.
    setWidths(*StringGrid1, {40, 110, 180, 180, 60, 60, weChat ? 60 : 80, weChat ? 45 : 60, weChat ? 60 : 50, 120, 0});
    FillGrid(*StringGrid1, rows);
    if (rows.remarkShown) StringGrid1->Columns()[kRemarkColumn].SetWidth(kRemarkWidth);
}

void TransactionsPage::showStatistics(const GridRows &rows) {
    // Six widths for nine columns: the amount, fee and received columns keep the width they have.
    setWidths(*EStringGrid1, {40, 100, 120, 80, 80, 80});
    FillGrid(*EStringGrid1, rows);
    // Comes after the grid is filled, since the chart is told column numbers and not the rows
    // themselves. The dates are those stored when the request was made.
    Chart->Follow({kDayColumn, kCountColumn, kAmountColumn, kStatisticsTitles[kAmountColumn]},
                  statisticsFirst_, statisticsLast_);
}

// --- export, selection, refund, handover ---

void TransactionsPage::SpeedButton72Click() {
    QWidget &window = host_.Window();
    ExportPrompts prompts;
    // The main window stays on top of every window except while a save dialog of its own is open.
    prompts.chooseFile = [this, &window](const QString &suggested) {
        host_.SetStaysOnTop(false);
        const QString chosen = ChooseExportFile(&window, suggested);
        host_.SetStaysOnTop(true);
        return chosen;
    };
    prompts.ask = [&window](const QString &question, int seconds) {
        // Box type 2 asks a question, and only the answer 1 counts as yes.
        return ShowMessageBox(question, 2, seconds, &window) == 1;
    };
    prompts.notify = [&window](const QString &text, int seconds) { ShowMessageBox(text, 1, seconds, &window); };
    // The visible grid is the one exported, and the chart's figures go along only with the
    // statistics.
    const bool list = StringGrid1->isVisible();
    RunGridExport(list ? *StringGrid1 : *EStringGrid1, ExportProgress, prompts, list ? nullptr : &Chart->Figures());
    // Whichever way the export ends, the main window goes back on top, to the front and into
    // focus.
    host_.SetStaysOnTop(true);
    window.raise();
    window.activateWindow();
}

void TransactionsPage::StringGrid1Click() {
    const int row = StringGrid1->Row();
    // Row 0 holds the titles. The empty row of a cleared grid does pass and gives a selection of
    // empty texts.
    if (row < 1 || row >= StringGrid1->RowCount()) return;
    const auto cell = [this, row](int col) { return StringGrid1->Cells(col, row); };
    // The values fill the fields by position: order number, time, amount, state, shop and remark,
    // from columns 2, 1, 6, 4, 9 and 10.
    selected_ = SelectedOrder{cell(2), cell(1), cell(6), cell(4), cell(9), cell(10)};
    host_.SetSelection(ListSelection{selected_.number, selected_.amount, selected_.shopInfo, host_.Selection().kind});
}

// Sends the index of the last list query, as the payment type buttons may have been changed since.
void TransactionsPage::SpeedButton54Click() { emit RefundRequested(selected_, LastQueryTypeIndex()); }

QString TransactionsPage::PaymentKindShown() const {
    const int index = Radio_ZF->ItemIndex();
    return index >= 0 && index < Radio_ZF->Items().size() ? Radio_ZF->Items()[index] : QString();
}

void TransactionsPage::spd_FPClick() {
    const int listed = LastQueryTypeIndex();
    // The payment type id "2" alone is not enough: index 3 can also be a custom type, and only the
    // file JF.kvx makes it the points item. Before the first list query the index is -1 and the
    // answer is false.
    const bool points = host_.Folder().Has(QStringLiteral("JF.kvx")) && listed >= 0 &&
                        ListChoice(listed).paymentTypeId == QStringLiteral("2");
    emit InvoiceRequested(selected_, PaymentKindShown(), points);
}

void TransactionsPage::spd_JBDClick() {
    BackgroundParams p;
    // Only the kind is set; the period and payment type on the page play no part in the handover.
    p.kind = kHandoverFigures;
    WorkerCall call;
    call.replied = [this](int, const QString &text) {
        const auto figures = HandoverFiguresText(text);
        if (!figures) {
            notify(kNoHandoverData);
            return;
        }
        // The window is made on the first usable reply and kept. Later replies open the same one
        // with new figures, so the hooks are set only once.
        if (!handover_)
            handover_ = std::make_unique<TF_JBD>(
                TF_JBD::Hooks{[this](Report &report) { return host_.Layouts().Print(report); },
                              [this](const QDateTime &since) -> std::optional<int> {
                                  // A connection of its own: the journal belongs to the cashier page.
                                  PaymentJournal journal;
                                  // Nothing, rather than 0, when the journal cannot be opened, so
                                  // that an unknown count differs from no unsettled payments.
                                  if (!journal.Open(host_.Folder().Path())) return std::nullopt;
                                  return journal.UnsettledCount(since);
                              },
                              host_.Folder().Path()},
                &host_.Window());
        handover_->Open(*figures);
    };
    host_.BackgroundRequest(p, std::move(call));
}

}  // namespace tovan
