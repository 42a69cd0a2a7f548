#include "members/MemberPage.h"

#include "cashier/CashierPageSetup.h"
#include "cashier/Controls.h"
#include "cashier/MainSwitches.h"
#include "grid/StatisticsChart.h"
#include "members/MemberBill.h"
#include "members/MemberFollowUp.h"
#include "members/MemberPageGrids.h"
#include "members/Tf_CXHY.h"
#include "members/Tf_SMJF.h"
#include "members/Tf_SMKK.h"
#include "members/Tf_WXCZ.h"
#include "members/Tf_WXCZQX.h"
#include "members/Tf_WXHYFP.h"
#include "orders/refund/RefundGuards.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

namespace {

constexpr int kPageWidth = 1103, kGridTop = 130, kGridHeight = 440;
// Tags put on a request and handed back with its reply; the shared reply handler tells a list from
// totals by them.
constexpr int kListKind = 0, kTotalsKind = 1;
constexpr int kCardColumn = 10;
constexpr int kReprintNoticeSeconds = 1, kVoidNoticeSeconds = 1;
const QString kDayFormat = QStringLiteral("yyyy年MM月dd日");
const QString kMonthFormat = QStringLiteral("yyyy年MM月");
const QString kReversedRangeText = QStringLiteral("结束日期必须大于或等于开始日期");

// The comparison is with the exact text, so any other level, an empty one included, counts as
// below manager.
bool managerLevel(const QString &level) { return level == QStringLiteral("999") || level == QStringLiteral("666"); }

// The form in which the period goes into the query: 5 March 2024 becomes 20240305.
QString day(const QDate &date) { return date.toString(QStringLiteral("yyyyMMdd")); }

// The totals column the chart draws as bars: the list type's amount; redemptions have none.
StatisticsColumns chartColumns(int type, bool tongwan, const TExtStringGrid &totals) {
    const int amount = type == 0 ? 6 : type == 1 || type == kRechargeType ? 5 : type == 2 && tongwan ? 6 : -1;
    return {1, 4, amount, amount >= 0 ? totals.Columns()[amount].Title().Caption() : QString()};
}

}  // namespace

// The controls must exist before the closing RadioTimeClick, which gives the date label its first
// text and hides the second date for the starting choice of a single day.
MemberPage::MemberPage(MainContext &host, QWidget *parent) : MainPage(QStringLiteral("pl2"), parent), host_(host) {
    setStyleSheet(QStringLiteral("QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;"
                                 "font-size:15px;} #spdhy_CX{background:#2d7dd2;color:white;}"));
    buildControls();
    buildButtons();
    RadioTimeClick();
}

// Defined here, where the window classes are included, because the unique_ptr members need
// complete types to delete them and the header only declares those names.
MemberPage::~MemberPage() = default;

void MemberPage::buildControls() {
    RadioVIP = new TRadioGroup(QStringLiteral("类型"), QStringLiteral("RadioVIP"), this);
    RadioVIP->setGeometry(10, 5, 330, 60);
    connect(RadioVIP, &TRadioGroup::Click, this, &MemberPage::RadioVIPClick);
    RadioTime = new TRadioGroup(QStringLiteral("统计方式"), QStringLiteral("RadioTime"), this);
    RadioTime->SetItems({QStringLiteral("某日"), QStringLiteral("某月"), QStringLiteral("时间段")}, 3);
    RadioTime->SetItemIndex(0);
    RadioTime->setGeometry(345, 5, 210, 60);
    connect(RadioTime, &TRadioGroup::Click, this, &MemberPage::RadioTimeClick);
    lb_VIPtj = Label(this, QStringLiteral("lb_VIPtj"), QString(), QRect(560, 25, 62, 30));
    Date1 = new QDateEdit(QDate::currentDate(), this);
    Date1->setObjectName(QStringLiteral("Date1"));
    Date1->setCalendarPopup(true);
    Date1->setGeometry(622, 25, 150, 30);
    Label5 = Label(this, QStringLiteral("Label5"), QStringLiteral("到"), QRect(776, 25, 20, 30));
    Date2 = new QDateEdit(QDate::currentDate(), this);
    Date2->setObjectName(QStringLiteral("Date2"));
    Date2->setCalendarPopup(true);
    Date2->setDisplayFormat(kDayFormat);
    Date2->setGeometry(798, 25, 150, 30);

    CXGrid1 = MakeMemberGrid(this, QStringLiteral("CXGrid1"), MemberListLayout(MemberListKind::StoredValue).titles,
                             QRect(10, kGridTop, kPageWidth - 20, kGridHeight));
    TJGrid1 = MakeMemberGrid(this, QStringLiteral("TJGrid1"), MemberTotalsLayout(0, false).titles,
                             QRect(10, kGridTop, kPageWidth - 20, kGridHeight));
    TJGrid1->hide();
    spd_TB = FlatButton(this, QStringLiteral("spd_TB"), QStringLiteral("图表"));
    spd_TB->setGeometry(kPageWidth - 73, 75, 63, 44);
    Chart = new StatisticsChart(*TJGrid1, *spd_TB, this);
    Chart->setObjectName(QStringLiteral("Chart"));
    connect(CXGrid1, &TExtStringGrid::OnClick, this, &MemberPage::CXGrid1Click);
    connect(CXGrid1, &TExtStringGrid::OnDblClick, this, &MemberPage::CXGrid1DblClick);
    TransPanel1 = MakeExportPanel(this, QRect(kPageWidth / 2 - 150, kGridTop + kGridHeight / 2 - 20, 300, 40));
}

void MemberPage::buildButtons() {
    // For buttons that stay on show. Those whose visibility depends on rights or settings go
    // through onPanel instead.
    const auto button = [this](const QString &name, const QString &caption, int x, void (MemberPage::*slot)()) {
        QToolButton *b = FlatButton(this, name, caption);
        b->setGeometry(x, 75, 80, 44);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    // Wraps a button in a panel of its own and stores that panel in the member passed by
    // reference. Hiding the panel hides the button whatever the button's own state, so the two can
    // be switched by separate rules.
    const auto onPanel = [this](QWidget *&panel, const QString &panelName, const QString &name, const QString &caption,
                                const QPoint &at, void (MemberPage::*slot)(), int width = 80) {
        panel = Panel(this, panelName, QRect(at, QSize(width, 44)));
        QToolButton *b = FlatButton(panel, name, caption);
        b->setGeometry(0, 0, width, 44);
        if (slot) connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    spdhy_CX = button(QStringLiteral("spdhy_CX"), QStringLiteral("查询"), 10, &MemberPage::spdhy_CXClick);
    spdhy_TJ = button(QStringLiteral("spdhy_TJ"), QStringLiteral("统计"), 95, &MemberPage::spdhy_TJClick);
    spdhy_CP = button(QStringLiteral("spdhy_CP"), QStringLiteral("存盘"), 180, &MemberPage::spdhy_CPClick);
    spd_BD = onPanel(Pan_BD, QStringLiteral("Pan_BD"), QStringLiteral("spd_BD"), QStringLiteral("补单"), {265, 75},
                     &MemberPage::spd_BDClick);
    spdhy_TK = onPanel(Panvip_tk, QStringLiteral("Panvip_tk"), QStringLiteral("spdhy_TK"), QStringLiteral("退款"),
                       {350, 75}, &MemberPage::spdhy_TKClick);
    SPD_CZZF = onPanel(Pan_CZZF, QStringLiteral("Pan_CZZF"), QStringLiteral("SPD_CZZF"), QStringLiteral("充值作废"),
                       {435, 75}, &MemberPage::SPD_CZZFClick);
    SPD_HYCZ = onPanel(Pan_HYCZ, QStringLiteral("Pan_HYCZ"), QStringLiteral("SPD_HYCZ"), QStringLiteral("会员充值"),
                       {520, 75}, &MemberPage::SPD_HYCZClick);
    SpeedButton24 = onPanel(Pan_KK, QStringLiteral("Pan_KK"), QStringLiteral("SpeedButton24"),
                            QStringLiteral("手工扣款"), {605, 75}, &MemberPage::SpeedButton24Click);
    SpeedButton2 = onPanel(Pan_SGJF, QStringLiteral("Pan_SGJF"), QStringLiteral("SpeedButton2"),
                           QStringLiteral("手工积分"), {690, 75}, &MemberPage::SpeedButton2Click);
    SpeedButton41 = onPanel(Pan_KPZT, QStringLiteral("Pan_KPZT"), QStringLiteral("SpeedButton41"),
                            QStringLiteral("开票"), {775, 75}, &MemberPage::SpeedButton41Click);
    SPD_HYCX = button(QStringLiteral("SPD_HYCX"), QStringLiteral("会员"), 860, &MemberPage::SPD_HYCXClick);
    spd_FP2 = onPanel(Pane_FP2, QStringLiteral("Pane_FP2"), QStringLiteral("spd_FP2"), QStringLiteral("发票"),
                      {945, 75}, &MemberPage::spd_FP2Click);
    // A second recharge button on the top row; it shares its slot with SPD_HYCZ, as SpeedButton39
    // does with SPD_CZZF.
    SpeedButton40 = onPanel(Pan_HYCZ2, QStringLiteral("Pan_HYCZ2"), QStringLiteral("SpeedButton40"),
                            QStringLiteral("会员充值"), {955, 15}, &MemberPage::SPD_HYCZClick, 70);
    SpeedButton39 = onPanel(Pan_CZZF2, QStringLiteral("Pan_CZZF2"), QStringLiteral("SpeedButton39"),
                            QStringLiteral("充值作废"), {1029, 15}, &MemberPage::SPD_CZZFClick, 70);
    // Stays hidden until a list query for the recharge type shows it.
    Pan_CZZF2->hide();
}

bool MemberPage::tongwan() const { return Settings().Edition.Edition == kTongwanEdition; }

int MemberPage::notify(const QString &text, int seconds) { return host_.Notify(Notice{text, 1, seconds}); }

// --- what the session, the edition and the files decide ---

void MemberPage::PageActivate() {
    const SessionInfo &session = Session();
    const MemberTypeItems types = DecideMemberTypes(session.level, tongwan());
    RadioVIP->SetItems(types.items, types.columns);
    RadioVIP->SetItemIndex(0);
    Pan_KK->setVisible(types.Pan_KK);
    Pan_HYCZ->setVisible(types.Pan_HYCZ);
    // The value is optional: without one, the panel keeps the visibility it already has.
    if (types.Pan_HYCZ2) Pan_HYCZ2->setVisible(*types.Pan_HYCZ2);
    Pan_CZZF->setVisible(types.Pan_CZZF);
    const MainSwitches switches = DecideMainSwitches(session, Settings(), host_.Folder());
    Pan_SGJF->setVisible(switches.Pan_SGJF);
    Panvip_tk->setVisible(switches.Panel_TK);
    Pan_KPZT->setVisible(switches.Pan_KPZT);
    Pane_FP2->setVisible(switches.Pane_FP);
}

// Refuses to open the page while the host's busy guard holds, the same test that stops a query.
bool MemberPage::PageOpen() { return !host_.BusyGuard(); }

void MemberPage::PageEnter() {
    TJGrid1->hide();
    Chart->Withdraw();
    CXGrid1->show();
    CXGrid1->raise();
    for (const int c : {8, 9}) CXGrid1->Columns()[c].SetVisible(false);
    TJGrid1->Columns()[3].SetVisible(false);
    Date1->setDate(QDate::currentDate());
    Date2->setDate(QDate::currentDate());
    showRefundAndVoid(true);
}

// Decides the two buttons from level, edition and list type. With type 0 a manager needs a refund
// permission of 2 or more, but under tongwan() the permission is ignored; there type 2 gives no
// refund button at page entry and gives one after a change of type.
void MemberPage::showRefundAndVoid(bool onPageOpen) {
    const SessionInfo &session = Session();
    const int type = RadioVIP->ItemIndex();
    bool refund = RefundPermission(session.key_zfb) >= 2 && type == 0;
    if (!managerLevel(session.level)) {
        // Replaces the result worked out above: below manager level the file alone decides at page
        // entry, and a later change of list type hides the button.
        refund = onPageOpen && host_.Folder().Has(QStringLiteral("TKMM.KVX"));
        SPD_CZZF->hide();
    } else {
        if (tongwan()) refund = type == 0 || (!onPageOpen && type == 2);
        SPD_CZZF->setVisible(type == kRechargeType);
    }
    spdhy_TK->setVisible(refund);
}

// --- list type, period ---

void MemberPage::RadioVIPClick() {
    clearSelection();
    FillMemberGrid(*CXGrid1, {});
    for (const auto &[column, width] : TypeChangeWidths(RadioVIP->ItemIndex())) CXGrid1->Columns()[column].SetWidth(width);
    showRefundAndVoid(false);
}

void MemberPage::RadioTimeClick() {
    const int mode = RadioTime->ItemIndex();
    lb_VIPtj->setText(mode == 0 ? QStringLiteral("统计日期") : mode == 1 ? QStringLiteral("统计月份") : QStringLiteral("从"));
    // In month mode the day is left out of the display, though Date1 still holds one; dates()
    // ignores it.
    Date1->setDisplayFormat(mode == 1 ? kMonthFormat : kDayFormat);
    Label5->setVisible(mode == 2);
    Date2->setVisible(mode == 2);
}

// Gives the first and last day of the period. Returns false only for a reversed range, after
// telling the user and without touching `from` or `to`; equal dates pass as a period of one day.
bool MemberPage::dates(QString &from, QString &to) {
    const QDate first = Date1->date();
    switch (RadioTime->ItemIndex()) {
    case 1: {
        // Starting from day 1 makes the chosen day irrelevant: 17 February 2024 gives 20240201,
        // and adding 29 - 1 days gives 20240229.
        const QDate start(first.year(), first.month(), 1);
        from = day(start);
        to = day(start.addDays(start.daysInMonth() - 1));
        return true;
    }
    case 2:
        if (Date2->date() < first) {
            notify(kReversedRangeText);
            return false;
        }
        from = day(first);
        to = day(Date2->date());
        return true;
    default: from = to = day(first); return true;
    }
}

// --- list, totals, export ---

void MemberPage::spdhy_CXClick() { query(false); }

void MemberPage::spdhy_TJClick() { query(true); }

bool MemberPage::query(bool totals) {
    if (host_.BusyGuard()) return false;
    const int type = std::max(RadioVIP->ItemIndex(), 0);
    // Totals hide the list, so no row of it may stay selected for the void or the reprint.
    clearSelection();
    if (totals) {
        CXGrid1->hide();
        TJGrid1->show();
        TJGrid1->raise();
        ApplyColumnLayout(*TJGrid1, MemberTotalsLayout(type, tongwan()));
        FillMemberGrid(*TJGrid1, {});
        Chart->Clear();
        Chart->Offer();
    } else {
        lastQueryType_ = type;
        Pan_CZZF2->setVisible(type == kRechargeType);
        TJGrid1->hide();
        Chart->Withdraw();
        CXGrid1->show();
        CXGrid1->raise();
        ApplyColumnLayout(*CXGrid1, MemberListLayout(ListKindOf(type, tongwan())));
        FillMemberGrid(*CXGrid1, {});
    }
    MemberBillQuery q;
    if (!dates(q.fromDate, q.toDate)) return false;
    q.typeIndex = type;
    q.totals = totals;
    const SessionInfo &session = Session();
    const AppSettings &settings = Settings();
    MemberBillContext context{RequestSigning(settings), settings.ServiceBase.toStdString(),
                              session.companyid.toStdString(), session.shopid.toStdString(),
                              session.appid_wx.toStdString(), settings.Station.toStdString()};
    WorkerCall call;
    call.kind = totals ? kTotalsKind : kListKind;
    call.build = [q, context] { return ExchangeRequest::Get(QString::fromStdString(MemberBillUrl(q, context))); };
    const QDate first = QDate::fromString(q.fromDate, QStringLiteral("yyyyMMdd"));
    const QDate last = QDate::fromString(q.toDate, QStringLiteral("yyyyMMdd"));
    call.replied = [this, type, first, last](int kind, const QString &text) {
        if (kind == kTotalsKind) {
            if (text.size() < 11) {
                notify(kNoMemberTotalsText);
                return;
            }
            const auto rows = MemberTotalsRows(text, type, Session().shopname);
            if (!rows) {
                notify(kNoReplyData);
                return;
            }
            FillMemberGrid(*TJGrid1, rows->rows);
            Chart->Follow(chartColumns(type, tongwan(), *TJGrid1), first, last);
            return;
        }
        if (text.size() <= 10) {
            notify(kNoMemberListText);
            return;
        }
        const auto rows = MemberListRows(text, ListKindOf(type, tongwan()));
        if (!rows) {
            notify(kNoReplyData);
            return;
        }
        FillMemberGrid(*CXGrid1, rows->rows);
        if (rows->cardColumnsHidden)
            for (const int c : {10, 11, 12}) CXGrid1->Columns()[c].SetVisible(false);
    };
    call.failed = [this](const QString &error) { notify(error); };
    return host_.Request(std::move(call));
}

void MemberPage::spdhy_CPClick() {
    const bool list = CXGrid1->isVisible();
    ExportMemberGrid(list ? *CXGrid1 : *TJGrid1, TransPanel1, host_.Window(),
                     [this](bool onTop) { host_.SetStaysOnTop(onTop); }, list ? nullptr : &Chart->Figures());
}

// --- the selected row, reprint, refund ---

void MemberPage::clearSelection() {
    selected_ = {};
    selectedOpenid_.clear();
    selectedRecord_.clear();
}

void MemberPage::CXGrid1Click() {
    const int row = CXGrid1->Row();
    // Row 0 is the title row. A list without entries still has a blank row 1, which passes this
    // test and yields an empty record; the reprint refuses that.
    if (row < 1 || row >= CXGrid1->RowCount()) return;
    const auto cell = [this, row](int col) { return CXGrid1->Cells(col, row); };
    // The values are matched to SelectedOrder's members by position, so a change in the member
    // order or in the grid's columns must be carried over here.
    selected_ = SelectedOrder{cell(2), cell(1), cell(5), cell(3), cell(6), cell(13)};
    selectedOpenid_ = cell(9);
    selectedRecord_ = cell(14).isEmpty() ? cell(8) : cell(14);
}

void MemberPage::CXGrid1DblClick() {
    const int row = CXGrid1->Row();
    if (row < 1 || row >= CXGrid1->RowCount()) return;
    // The card column is read even while it is hidden; an empty cell opens nothing.
    const QString card = CXGrid1->Cells(kCardColumn, row);
    if (!card.isEmpty()) openMemberQuery(card);
}

void MemberPage::spd_BDClick() {
    if (selected_.IsEmpty() || selectedRecord_.isEmpty()) {
        notify(kReprintNoRowText, kReprintNoticeSeconds);
        return;
    }
    const ReprintValues values = MemberReprint(lastQueryType_, selectedRecord_);
    if (const auto *message = std::get_if<QString>(&values)) {
        notify(*message, *message == kReprintNoRowText ? kReprintNoticeSeconds : 0);
        return;
    }
    const QString problem = PrintMemberReprint(host_.Layouts(), values, false);
    if (!problem.isEmpty()) notify(problem);
}

void MemberPage::spdhy_TKClick() { emit RefundRequested(selected_); }

// Only stored-value consumption is invoiced from this page; the order's own checks follow in the
// invoice window's opener.
void MemberPage::spd_FP2Click() {
    if (RadioVIP->ItemIndex() != 0) {
        notify(QStringLiteral("请选择需要储值消费的订单！！"), 1);
        return;
    }
    emit InvoiceRequested(selected_);
}

// --- the member windows ---

void MemberPage::SPD_CZZFClick() {
    if (selectedOpenid_.isEmpty() || selected_.IsEmpty()) {
        notify(kVoidNoRowText, kVoidNoticeSeconds);
        return;
    }
    if (selected_.state == QStringLiteral("作废")) {
        notify(kVoidAlreadyText, kVoidNoticeSeconds);
        return;
    }
    if (host_.Folder().Has(QStringLiteral("TKSJ.KVX"))) {
        // The void's time window fails closed like the refund's: without a cut-off nothing is voided.
        std::optional<QString> cutoff;
        // The call has to block because the cut-off is read on the very next line; an ordinary
        // request would return before the reply had filled it.
        host_.BlockingRequest(CutoffCall(cutoff, [this] { notify(kNoReplyData); }), kCutoffTimeoutTicks);
        if (!cutoff) return;
        if (OutsideRefundWindow(selected_.tradeTime, *cutoff)) {
            notify(kOutsideRefundWindow);
            return;
        }
    }
    if (!wxczqx_) wxczqx_ = std::make_unique<Tf_WXCZQX>(host_);
    // The window is kept between openings, so it must be given the present order before each Open.
    wxczqx_->SetOrder(selected_.number, selected_.shopInfo, selectedOpenid_);
    wxczqx_->Open();
}

void MemberPage::SPD_HYCZClick() {
    if (!wxcz_) wxcz_ = std::make_unique<Tf_WXCZ>(host_);
    wxcz_->Open();
}

void MemberPage::SpeedButton24Click() {
    if (!smkk_) smkk_ = std::make_unique<Tf_SMKK>(host_);
    smkk_->Open();
}

void MemberPage::SpeedButton2Click() {
    if (!smjf_) smjf_ = std::make_unique<Tf_SMJF>(host_);
    smjf_->Open();
}

void MemberPage::SpeedButton41Click() {
    if (!wxhyfp_) wxhyfp_ = std::make_unique<Tf_WXHYFP>(host_);
    wxhyfp_->Open();
}

void MemberPage::SPD_HYCXClick() { openMemberQuery(QString()); }

// Serves both the button, with an empty code, and the double click, with the row's card. The code
// is set on each opening because the same window is reused.
void MemberPage::openMemberQuery(const QString &code) {
    if (!cxhy_) cxhy_ = std::make_unique<Tf_CXHY>(host_);
    cxhy_->SetMemberCode(code);
    cxhy_->Open();
}

}  // namespace tovan
