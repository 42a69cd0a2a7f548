#include "invoices/management/InvoicePage.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include "cashier/Controls.h"
#include "cashier/MainSwitches.h"
#include "invoices/management/InvoiceRows.h"
#include "invoices/management/PdfFileNames.h"
#include "platform/DeployPassword.h"
#include "request/exchange/DownloadToFile.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/TF_INPUTBOX.h"
#include "session/tF_dialogbox.h"
#include "session/utilities/GridExport.h"
#include "session/utilities/SelectFolder.h"
#include "transactions/TransactionsPage.h"

namespace tovan::invoices {

namespace {

constexpr int kPageWidth = 1103, kGridTop = 162, kGridHeight = 412;
// Column positions within kListTitles and kSearchTitles. The two grids order their columns
// differently, the order number being column 2 in the list and 1 in the search, so a moved title
// needs its index changed here too.
constexpr int kOrderColumnList = 2, kAmountColumnList = 3, kKindColumnList = 6, kTypeColumnList = 7;
constexpr int kOrderColumnSearch = 1, kAmountColumnSearch = 4, kKindColumnSearch = 7, kTypeColumnSearch = 8;
const QString kDayFormat = QStringLiteral("yyyy年MM月dd日");
const QString kMonthFormat = QStringLiteral("yyyy年MM月");
const QString kReplaceQuestion = QStringLiteral("该文件已经存在，要替换掉吗？");
// The type text that spd_FPQBXZClick looks for when it picks the rows to download.
const QString kBlue = QStringLiteral("蓝票");

const QStringList kListTitles = {QStringLiteral("序号"),     QStringLiteral("开票时间"), QStringLiteral("订单号"),
                                 QStringLiteral("含税金额"), QStringLiteral("去税金额"), QStringLiteral("税额"),
                                 QStringLiteral("方式"),     QStringLiteral("类型"),     QStringLiteral("门店信息")};
const QStringList kSearchTitles = {QStringLiteral("序号"),     QStringLiteral("订单号"),   QStringLiteral("打票时间"),
                                   QStringLiteral("开票时间"), QStringLiteral("含税金额"), QStringLiteral("去税金额"),
                                   QStringLiteral("税额"),     QStringLiteral("方式"),     QStringLiteral("类型"),
                                   QStringLiteral("门店信息")};
// The design widths apply until the first reply, the reply widths after each one. Each list has
// one entry per title, nine for the list grid and ten for the search grid.
const std::initializer_list<int> kListDesignWidths = {40, 137, 167, 109, 62, 78, 68, 55, 112};
const std::initializer_list<int> kSearchDesignWidths = {40, 137, 122, 109, 62, 78, 68, 55, 112, 64};
const std::initializer_list<int> kListReplyWidths = {64, 150, 200, 64, 64, 64, 80, 80, 200};
const std::initializer_list<int> kSearchReplyWidths = {64, 200, 110, 110, 64, 64, 50, 50, 50, 120};

// Assigns the widths from column 0 on without a bounds check, so a list must not be longer than
// the grid has columns.
void setWidths(TExtStringGrid &grid, std::initializer_list<int> widths) {
    int c = 0;
    for (const int w : widths) grid.Columns()[c++].SetWidth(w);
}

TExtStringGrid *makeGrid(QWidget *parent, const QString &name, const QStringList &titles,
                         std::initializer_list<int> widths) {
    auto *grid = new TExtStringGrid(parent);
    grid->setObjectName(name);
    grid->setGeometry(10, kGridTop, kPageWidth - 20, kGridHeight);
    grid->SetColCount(static_cast<int>(titles.size()));
    // Row 0 holds the titles and row 1 is the empty record row; records therefore start at row 1
    // throughout the page.
    grid->SetRowCount(2);
    grid->SetOptions(grid->Options() | TExtStringGrid::goRowSelect);
    for (int c = 0; c < titles.size(); ++c) grid->Columns()[c].Title().SetCaption(titles[c]);
    setWidths(*grid, widths);
    return grid;
}

// Empties a grid to one empty record row; every column back to width 64, left and top
// alignment and the window colour.
void emptyGrid(TExtStringGrid &grid) {
    // Cutting down to the title row and growing again gives a new record row instead of keeping an
    // old one.
    grid.Clear();
    grid.SetRowCount(1);
    grid.SetRowCount(2);
}

}  // namespace

// The action dialogs are children of the host window, not of the page. Radio_FPClick comes last
// because it sets labels and date fields that buildControls has to create first.
InvoicePage::InvoicePage(MainContext &host, QWidget *parent)
    : MainPage(QStringLiteral("Pan_FP"), parent), host_(host) {
    setStyleSheet(QStringLiteral("QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;"
                                 "font-size:16px;} #spd_FPCX,#spd_FPJS{background:#2d7dd2;color:white;}"
                                 " QLineEdit{font-size:18px;}"));
    buildControls();
    buildGrids();
    QWidget &window = host_.Window();
    DDCH = new TF_DDCH(&window);
    FPTS = new TF_FPTS(&window);
    FPYQ = new TF_FPYQ(&window);
    emailTS = new TF_emailTS(&window);
    Radio_FPClick();
}

InvoicePage::~InvoicePage() = default;

void InvoicePage::buildControls() {
    Radio_FP = new TRadioGroup(QStringLiteral("统计方式"), QStringLiteral("Radio_FP"), this);
    Radio_FP->SetItems({QStringLiteral("某日"), QStringLiteral("某月"), QStringLiteral("时间段")}, 3);
    Radio_FP->SetItemIndex(0);
    Radio_FP->setGeometry(10, 5, 250, 60);
    // Connected after the initial index is set, so Radio_FPClick cannot run while the labels and
    // dates it uses are still uninitialised pointers.
    connect(Radio_FP, &TRadioGroup::Click, this, &InvoicePage::Radio_FPClick);
    Lab_FPTJ = Label(this, QStringLiteral("Lab_FPTJ"), QString(), QRect(270, 25, 70, 30));
    Date_FP1 = new QDateEdit(QDate::currentDate(), this);
    Date_FP1->setObjectName(QStringLiteral("Date_FP1"));
    Date_FP1->setCalendarPopup(true);
    Date_FP1->setGeometry(340, 25, 160, 30);
    Lab_FPDao = Label(this, QStringLiteral("Lab_FPDao"), QStringLiteral("到"), QRect(505, 25, 20, 30));
    Date_FP2 = new QDateEdit(QDate::currentDate(), this);
    Date_FP2->setObjectName(QStringLiteral("Date_FP2"));
    Date_FP2->setCalendarPopup(true);
    Date_FP2->setDisplayFormat(kDayFormat);
    Date_FP2->setGeometry(530, 25, 160, 30);
    Radio_FPLX = new TRadioGroup(QStringLiteral("订单类型"), QStringLiteral("Radio_FPLX"), this);
    Radio_FPLX->SetItems({QStringLiteral("全部"), QStringLiteral("蓝票"), QStringLiteral("红冲"), QStringLiteral("失败")}, 4);
    Radio_FPLX->SetItemIndex(0);
    Radio_FPLX->setGeometry(700, 5, 300, 60);

    Label(this, QStringLiteral("Lab_DH"), QStringLiteral("检索单号:"), QRect(10, 75, 80, 34));
    Edit_DH = Edit(this, QStringLiteral("Edit_DH"), QRect(90, 72, 220, 36));
    Label(this, QStringLiteral("Lab_JEJS"), QStringLiteral("检索金额:"), QRect(325, 75, 80, 34));
    Edit_JE = Edit(this, QStringLiteral("Edit_JE"), QRect(405, 72, 120, 36));
    CB_GL = new QCheckBox(QStringLiteral("检索关联"), this);
    CB_GL->setObjectName(QStringLiteral("CB_GL"));
    CB_GL->setGeometry(540, 75, 110, 30);

    int x = 6;
    // Places the buttons from left to right, 80 wide with a gap of 4: the first at x 6, the second
    // at 90. A button inside another panel sits at that panel's origin, but x still moves on,
    // which reserves the panel's place in the row.
    const auto button = [this, &x](QWidget *parent, QToolButton *&b, const QString &name, const QString &caption,
                                   void (InvoicePage::*slot)()) {
        b = FlatButton(parent, name, caption);
        b->setGeometry(parent == this ? x : 0, parent == this ? 114 : 0, 80, 42);
        connect(b, &QToolButton::clicked, this, slot);
        x += 84;
    };
    button(this, spd_FPCX, QStringLiteral("spd_FPCX"), QStringLiteral("查询"), &InvoicePage::spd_FPCXClick);
    button(this, spd_FPCP, QStringLiteral("spd_FPCP"), QStringLiteral("存盘"), &InvoicePage::spd_FPCPClick);
    button(this, spd_FPHC, QStringLiteral("spd_FPHC"), QStringLiteral("红冲"), &InvoicePage::spd_FPHCClick);
    button(this, spd_FPXZ, QStringLiteral("spd_FPXZ"), QStringLiteral("下载"), &InvoicePage::spd_FPXZClick);
    button(this, spd_FPQBXZ, QStringLiteral("spd_FPQBXZ"), QStringLiteral("全部下载"), &InvoicePage::spd_FPQBXZClick);
    button(this, spd_FPJS, QStringLiteral("spd_FPJS"), QStringLiteral("检索"), &InvoicePage::spd_FPJSClick);
    button(this, spd_FPDP, QStringLiteral("spd_FPDP"), QStringLiteral("打票"), &InvoicePage::spd_FPDPClick);
    button(this, spd_FPTP, QStringLiteral("spd_FPTP"), QStringLiteral("推票"), &InvoicePage::spd_FPTPClick);
    // Takes x before the button call below advances it. After eight buttons that is 6 + 8 * 84 =
    // 678, and the next page button follows at 762. Hiding the panel leaves a gap, since the
    // others don't move.
    Pan_YHT = Panel(this, QStringLiteral("Pan_YHT"), QRect(x, 114, 80, 42));
    button(Pan_YHT, spd_FPYHT, QStringLiteral("spd_FPYHT"), QStringLiteral("云后台"), &InvoicePage::spd_FPYHTClick);
    button(this, spd_FPCK, QStringLiteral("spd_FPCK"), QStringLiteral("查票"), &InvoicePage::spd_FPCKClick);
    button(this, spd_FPYP, QStringLiteral("spd_FPYP"), QStringLiteral("延票"), &InvoicePage::spd_FPYPClick);
    button(this, spd_FPZF, QStringLiteral("spd_FPZF"), QStringLiteral("作废"), &InvoicePage::spd_FPZFClick);
    button(this, spd_FPYX, QStringLiteral("spd_FPYX"), QStringLiteral("邮箱"), &InvoicePage::spd_FPYXClick);
}

void InvoicePage::buildGrids() {
    FPGrid1 = makeGrid(this, QStringLiteral("FPGrid1"), kListTitles, kListDesignWidths);
    FPGrid3 = makeGrid(this, QStringLiteral("FPGrid3"), kSearchTitles, kSearchDesignWidths);
    // Both grids share the same place and only one is shown at a time; the export relies on this
    // to tell which one is meant.
    FPGrid3->hide();
    connect(FPGrid1, &TExtStringGrid::OnClick, this, &InvoicePage::FPGrid1Click);
    connect(FPGrid3, &TExtStringGrid::OnClick, this, &InvoicePage::FPGrid3Click);
    ExportProgress = Label(this, QStringLiteral("ExportProgress"), QString(),
                           QRect(kPageWidth / 2 - 150, kGridTop + kGridHeight / 2 - 20, 300, 40));
    ExportProgress->setAlignment(Qt::AlignCenter);
    ExportProgress->setStyleSheet(QStringLiteral("background:#fff8dc;border:1px solid #d0b060;"));
    ExportProgress->hide();
}

int InvoicePage::notify(const QString &text, int seconds) { return host_.Notify(Notice{text, 1, seconds}); }

// Only the answer 1 counts as yes; letting the question run out its four seconds counts as no.
bool InvoicePage::ask(const QString &question) { return host_.Notify(Notice{question, 2, kQuestionSeconds}) == 1; }

// Read from the settings and the session on each call, so a dialog or download gets the values in
// force at the click.
InvoiceTarget InvoicePage::target() const {
    return {QString::fromStdString(Settings().Deploy.service.invoiceHost), Settings().InvoicePage, Session().companyid};
}

// --- opening, the session, the period ---

bool InvoicePage::PageOpen() { return !host_.BusyGuard(); }

void InvoicePage::PageEnter() {
    Date_FP1->setDate(QDate::currentDate());
    Date_FP2->setDate(QDate::currentDate());
    (FPGrid3->isVisible() ? FPGrid3 : FPGrid1)->raise();
}

void InvoicePage::PageActivate() {
    // Decided again on each activation from the current session, settings and folder, so the
    // back-office button follows a change in them.
    Pan_YHT->setVisible(DecideMainSwitches(Session(), Settings(), host_.Folder()).Pan_YHT);
    Edit_DH->clear();
    Edit_JE->clear();
}

void InvoicePage::Radio_FPClick() {
    // Index 0 is a day, 1 a month and 2 a period. The month choice changes only the display
    // format: Date_FP1 still holds a full date, and range passes it on with the month mode.
    const int index = Radio_FP->ItemIndex();
    Lab_FPTJ->setText(index == 0 ? QStringLiteral("统计日期") : index == 1 ? QStringLiteral("统计月份") : QStringLiteral("从"));
    Date_FP1->setDisplayFormat(index == 1 ? kMonthFormat : kDayFormat);
    Lab_FPDao->setVisible(index == 2);
    Date_FP2->setVisible(index == 2);
}

// Turns the period controls into query dates. On false the user has already been told and dates is
// left untouched, so callers just return.
bool InvoicePage::range(QueryDates &dates) {
    const int index = Radio_FP->ItemIndex();
    // No choice (a negative index) counts as a single day.
    const PeriodMode mode = index == 1 ? PeriodMode::Month : index == 2 ? PeriodMode::Range : PeriodMode::Day;
    // Checked for a period only: in the other modes Date_FP2 is hidden and may hold an unrelated
    // date.
    if (mode == PeriodMode::Range && RangeReversed(Date_FP1->date(), Date_FP2->date())) {
        notify(kReversedRange);
        unsetCursor();
        return false;
    }
    dates = DatesFor(mode, Date_FP1->date(), Date_FP2->date(), true);
    return true;
}

// --- list and search ---

bool InvoicePage::start(const BackgroundParams &params) {
    WorkerCall call;
    call.replied = [this](int kind, const QString &text) { Reply(kind, text); };
    call.failed = [this](const QString &error) {
        unsetCursor();
        notify(kRequestFailedPrefix + error);
    };
    setCursor(Qt::WaitCursor);
    const bool started = host_.BackgroundRequest(params, std::move(call), kInvoiceRequestTimeout);
    if (!started) unsetCursor();
    return started;
}

void InvoicePage::spd_FPCXClick() {
    emptyGrid(*FPGrid1);
    if (host_.BusyGuard()) return;
    FPGrid3->hide();
    FPGrid1->show();
    FPGrid1->raise();
    QueryDates dates;
    if (!range(dates)) return;
    BackgroundParams params;
    params.kind = kInvoiceList;
    params.firstDate = dates.first;
    params.lastDate = dates.last;
    params.orderType = QString::number(std::max(Radio_FPLX->ItemIndex(), 0));
    params.shops = ShopList(Session().shopid);
    params.paymentTypeId = QStringLiteral("fp");
    start(params);
}

void InvoicePage::spd_FPJSClick() {
    emptyGrid(*FPGrid3);
    if (host_.BusyGuard()) return;
    FPGrid1->hide();
    FPGrid3->show();
    FPGrid3->raise();
    QueryDates dates;
    if (!range(dates)) return;
    const SearchTerms terms = ChooseSearchTerms(Edit_DH->text(), Edit_JE->text(), CB_GL->isChecked());
    if (!terms.refusal.isEmpty()) {
        if (terms.amountRejected) {
            Edit_JE->clear();
            Edit_JE->setFocus();
        }
        notify(terms.refusal);
        return;
    }
    // The order type is the one the last list request of the window sent, on this page or on the
    // transactions page.
    BackgroundParams params;
    params.kind = kInvoiceSearch;
    params.firstDate = dates.first;
    params.lastDate = dates.last;
    params.orderType = host_.LastListOrderType();
    params.shops = ShopList(Session().shopid);
    params.paymentTypeId = terms.key;
    params.modeFlag = terms.value;
    start(params);
}

void InvoicePage::Reply(int kind, const QString &text) {
    // Comes before the kind is tested, so the wait cursor goes away whatever the reply turns out
    // to be.
    unsetCursor();
    if (kind != kInvoiceList && kind != kInvoiceSearch) return;
    // Text below this length is taken as an answer without records and isn't parsed.
    if (text.size() < kShortestReply) {
        notify(kNoListData);
        return;
    }
    const bool list = kind == kInvoiceList;
    const std::string reply = text.toStdString();
    const auto rows = list ? ListRows(reply) : SearchRows(reply, Session().shoplist.toStdString());
    // With no parsed rows the grid stays as the query click left it, empty.
    if (!rows) return;
    TExtStringGrid &grid = list ? *FPGrid1 : *FPGrid3;
    // The order matters: emptying resets each column to width 64, so the reply widths must be set
    // after it.
    emptyGrid(grid);
    setWidths(grid, list ? kListReplyWidths : kSearchReplyWidths);
    FillGrid(grid, *rows);
}

// --- selection ---

InvoiceSelection InvoicePage::Selected() const {
    const ListSelection &shared = host_.Selection();
    return {shared.number, shared.amount, shared.info, shared.kind};
}

void InvoicePage::FPGrid1Click() {
    const int row = FPGrid1->Row();
    if (row < 1 || row >= FPGrid1->RowCount()) return;
    const auto cell = [this, row](int col) { return FPGrid1->Cells(col, row); };
    host_.SetSelection({cell(kOrderColumnList), cell(kAmountColumnList), cell(kTypeColumnList), cell(kKindColumnList)});
}

void InvoicePage::FPGrid3Click() {
    const int row = FPGrid3->Row();
    if (row < 1 || row >= FPGrid3->RowCount()) return;
    const auto cell = [this, row](int col) { return FPGrid3->Cells(col, row); };
    host_.SetSelection({cell(kOrderColumnSearch), cell(kAmountColumnSearch), cell(kTypeColumnSearch), cell(kKindColumnSearch)});
}

// --- record actions ---

bool InvoicePage::passes(InvoiceAction action) {
    const ActionCheck check = CheckAction(action, Selected());
    switch (check.verdict) {
    case ActionCheck::Verdict::Go: return true;
    case ActionCheck::Verdict::Ask: return ask(check.text);
    case ActionCheck::Verdict::Refuse: break;
    }
    notify(check.text, check.seconds);
    return false;
}

// An empty or malformed hash in deploy.ini matches nothing, so the action stays closed.
bool InvoicePage::passwordAccepted(const std::string &hash) {
    // The input box is an argument of the check, so the prompt appears whatever the configured
    // hash is.
    if (platform::VerifyDeployPassword(QString::fromStdString(hash), InputBox(kOperationPasswordPrompt))) return true;
    notify(kWrongOperationPassword, kRefusalSeconds);
    return false;
}

void InvoicePage::spd_FPHCClick() {
    if (!passwordAccepted(Settings().Deploy.passwords.redReversal)) return;
    if (!passes(InvoiceAction::RedReversal)) return;
    DDCH->Open(target(), Selected().order, Selected().amount);
}

void InvoicePage::spd_FPTPClick() {
    if (!passes(InvoiceAction::Push)) return;
    FPTS->Open(target(), Selected().order, Selected().amount);
}

void InvoicePage::spd_FPYPClick() {
    if (!passes(InvoiceAction::Extend)) return;
    FPYQ->Lab_M->setText(QStringLiteral("delay"));
    FPYQ->Open(target(), Selected().order, Selected().amount);
}

void InvoicePage::spd_FPZFClick() {
    if (!passes(InvoiceAction::Void)) return;
    FPYQ->Lab_M->setText(QStringLiteral("zf"));
    FPYQ->Open(target(), Selected().order, Selected().amount);
}

void InvoicePage::spd_FPYXClick() {
    if (!passes(InvoiceAction::Email)) return;
    emailTS->Open(target(), Selected().order, Selected().amount);
}

void InvoicePage::spd_FPDPClick() {
    if (!passes(InvoiceAction::Reprint)) return;
    const InvoiceSelection selected = Selected();
    emit ReprintRequested(selected.order, selected.amount, selected.kind.isEmpty() ? QStringLiteral("0") : selected.kind);
}

void InvoicePage::spd_FPXZClick() {
    if (!passes(InvoiceAction::Download)) return;
    host_.SetStaysOnTop(false);
    const QString chosen = QFileDialog::getSaveFileName(&host_.Window(), QString(), PdfFileName(Selected().order),
                                                        QStringLiteral("PDF 文件 (*.pdf)"));
    if (!chosen.isEmpty()) {
        const QString path = ChosenPdfName(chosen);
        if (!QFile::exists(path) || ask(kReplaceQuestion)) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const bool done =
                DownloadToFile(DownloadUrl(target().invoiceHost, Session().companyid, Selected().order), path, kPdfSignature);
            QApplication::restoreOverrideCursor();
            notify(done ? QStringLiteral("文件下载成功！") : QStringLiteral("文件下载失败！"));
        }
    }
    host_.SetStaysOnTop(true);
}

void InvoicePage::spd_FPQBXZClick() {
    host_.SetStaysOnTop(false);
    QString folder;
    if (SelectFolder(&host_.Window(), QStringLiteral("请选择文件保存的路径"), folder)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        int successes = 0, failures = 0;
        for (int row = 1; row < FPGrid1->RowCount(); ++row) {
            host_.SetSelection({FPGrid1->Cells(kOrderColumnList, row), FPGrid1->Cells(kAmountColumnList, row),
                    FPGrid1->Cells(kTypeColumnList, row), FPGrid1->Cells(kKindColumnList, row)});
            const InvoiceSelection selected = Selected();
            if (selected.order.isEmpty() || selected.type != kBlue) continue;
            // Written into a file beside it first, the old one replaced only by a whole download.
            const bool done = DownloadToFile(DownloadUrl(target().invoiceHost, Session().companyid, selected.order),
                                             PdfPathIn(folder, selected.order), kPdfSignature);
            ++(done ? successes : failures);
        }
        QApplication::restoreOverrideCursor();
        notify(BulkDownloadSummary(successes, failures));
    }
    host_.SetStaysOnTop(true);
}

TF_CXFP &InvoicePage::viewer() {
    // Built at the first use and then reused by both the invoice view and the back office.
    if (!viewer_) viewer_ = std::make_unique<TF_CXFP>(&host_.Window());
    return *viewer_;
}

void InvoicePage::spd_FPCKClick() {
    TF_CXFP &shown = viewer();
    host_.SetStaysOnTop(false);
    if (passes(InvoiceAction::View)) {
        const QString url = ViewerUrl(target().invoiceHost, Session().companyid, Selected().order);
        host_.SetBringToFrontRunning(false);
        if (host_.Folder().Has(QStringLiteral("web.kvx")))
            shown.OpenWeb(url);
        else
            shown.OpenPdf(url);
    }
    host_.SetBringToFrontRunning(true);
    host_.SetStaysOnTop(true);
}

void InvoicePage::spd_FPYHTClick() {
    if (!passwordAccepted(Settings().Deploy.passwords.backOffice)) return;
    TF_CXFP &shown = viewer();
    host_.SetStaysOnTop(false);
    host_.SetBringToFrontRunning(false);
    // Both window settings stay off for as long as this call runs and are put back in reverse
    // order after it.
    shown.OpenWeb(QString::fromStdString(Settings().Deploy.service.taxCloudUrl));
    host_.SetBringToFrontRunning(true);
    host_.SetStaysOnTop(true);
}

void InvoicePage::spd_FPCPClick() {
    QWidget &window = host_.Window();
    ExportPrompts prompts;
    prompts.chooseFile = [this, &window](const QString &suggested) {
        // Dropped only when the export gets as far as choosing a file; the questions and notices
        // before that leave the window on top.
        host_.SetStaysOnTop(false);
        return ChooseExportFile(&window, suggested);
    };
    prompts.ask = [&window](const QString &question, int seconds) {
        // As in InvoicePage::ask, only 1 means yes, but the export sets the waiting time itself.
        return ShowMessageBox(question, 2, seconds, &window) == 1;
    };
    prompts.notify = [&window](const QString &text, int seconds) { ShowMessageBox(text, 1, seconds, &window); };
    // Exports the grid on show, so after a search the search results are saved and not the list.
    RunGridExport(FPGrid1->isVisible() ? *FPGrid1 : *FPGrid3, ExportProgress, prompts);
    // The export leaves the window on top again, whatever became of it.
    host_.SetStaysOnTop(true);
    // Brings the main window back to the front and gives it the focus after the export's dialogs.
    window.raise();
    window.activateWindow();
}

}  // namespace tovan::invoices
