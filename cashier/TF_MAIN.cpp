#include "cashier/TF_MAIN.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>

#include <utility>

#include "session/AppSettings.h"
#include "cashier/CashierPageSetup.h"
#include "cashier/Keypad.h"
#include "request/LinkCodes.h"
#include "cashier/MainSwitches.h"
#include "cashier/OnlineCheck.h"
#include "session/utilities/QrBitmapWriter.h"
#include "request/exchange/RequestWorker.h"
#include "session/SessionInfo.h"
#include "grid/TExtStringGrid.h"
#include "session/tF_dialogbox.h"

namespace {

constexpr int kDesignWidth = 1103;
constexpr int kDesignHeight = 682;
constexpr int kBarHeight = 70;
constexpr int kStatusHeight = 30;
constexpr int kBusyNoticeSeconds = 4;
constexpr int kCouponGroupLeft = 870;
constexpr int kCouponGroupWidth = 220;

const QString kPendingPage = QStringLiteral("此页面尚未构建。");

// The main window's worker: one background request of one kind, built from copies of the
// parameters, session and settings taken when it starts.
class TMyThread : public tovan::RequestWorker {
public:
    TMyThread(int kind, tovan::BackgroundRequestParams params, tovan::SessionInfo session,
              tovan::AppSettings settings, tovan::SigningContext context)
        : RequestWorker(kind), params_(std::move(params)), session_(std::move(session)),
          settings_(std::move(settings)), context_(std::move(context)) {}

protected:
    tovan::ExchangeRequest BuildRequest() override {
        return tovan::ExchangeRequest::Get(QString::fromStdString(
            tovan::BackgroundRequestUrl(Kind(), params_, session_, settings_, context_)));
    }

private:
    tovan::BackgroundRequestParams params_;
    tovan::SessionInfo session_;
    tovan::AppSettings settings_;
    tovan::SigningContext context_;
};

QToolButton *flatButton(QWidget *parent, const QString &name, const QString &caption) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    // The keypad and the bar never take the focus from the field being typed into.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget *panel(QWidget *parent, const QString &name, const QRect &geometry) {
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    return w;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, const QRect &geometry) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

QLineEdit *edit(QWidget *parent, const QString &name, const QRect &geometry) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    return e;
}

// A page of a later stage: it says so and shows nothing else of its own.
void pendingNote(QWidget *page) {
    auto *note = label(page, QStringLiteral("PendingNote"), kPendingPage, QRect(20, 20, 400, 30));
    note->setStyleSheet(QStringLiteral("color:#808080;font-size:16px;"));
}

// A button panel of a later stage: present so the switches can show or hide it.
QWidget *buttonPanel(QWidget *parent, const QString &name, const QString &caption, const QRect &geometry) {
    QWidget *p = panel(parent, name, geometry);
    auto *button = flatButton(p, name + QStringLiteral("_button"), caption);
    button->setGeometry(0, 0, geometry.width(), geometry.height());
    button->setEnabled(false);
    return p;
}

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

}  // namespace

TF_MAIN::TF_MAIN(tovan::ProgramFolder folder, Hooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      folder_(std::move(folder)),
      hooks_(std::move(hooks)),
      exchange_(std::make_unique<tovan::BlockingExchange>()) {
    setObjectName(QStringLiteral("TF_MAIN"));
    resize(kDesignWidth, kDesignHeight);
    setStyleSheet(QStringLiteral(
        "#TF_MAIN{background:#f3f6fa;} #Pan_TOP{background:#1f6fb2;} #Pan_TOP QToolButton{color:white;font-size:16px;}"
        " #Pan_bottom{background:#dfe7f0;} QLineEdit{font-size:22px;}"
        " #pl1 QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;font-size:18px;}"
        " #pl1 #btn_close{background:#27a243;color:white;font-size:26px;} #Goods_0,#Goods_1,#Goods_2,#Goods_3,#Goods_4,#Goods_5,"
        "#Goods_6,#Goods_7,#Goods_8,#Goods_9{background:#fff4dc;border:1px solid #e0b050;}"));

    const tovan::AppSettings &settings = tovan::Settings();
    tovan::PrintLayoutHooks printHooks;
    printHooks.selectedInvoiceTypeId = [this] {
        const int index = Radio_KPLX->isHidden() ? -1 : Radio_KPLX->ItemIndex();
        const QStringList ids = fpMemo->toPlainText().split(QLatin1Char('\n'));
        return index >= 0 && index < ids.size() ? ids[index] : QString();
    };
    printHooks.invoiceQrImage = [this](const QString &bill, const QString &amount, const QString &type) {
        const tovan::AppSettings &s = tovan::Settings();
        tovan::LinkContext link;
        link.tables = &s.Deploy.links;
        link.companyId = tovan::Session().companyid.toStdString();
        link.shopId = tovan::Session().shopid.toStdString();
        link.invoiceQrDays = s.InvoiceQrDays.toStdString();
        link.invoicePage = s.InvoicePage.toStdString();
        link.pointsPage = s.PointsPage.toStdString();
        link.programFolder = (folder_.Path() + QLatin1Char('/')).toStdString();
        tovan::QrBitmapWriter writer;
        return QString::fromStdString(
            tovan::InvoiceQrImage(link, writer, bill.toStdString(), amount.toStdString(), type.toStdString()));
    };
    printHooks.setLastBillNumber = [this](const QString &bill) { SetLastBillNumber(bill); };
    layouts_ = std::make_unique<tovan::PrintLayouts>(
        tovan::PrintSettings{settings.PrintFormat, settings.PrinterName, settings.InvoiceQrMode,
                             settings.SlipLeftOffset},
        std::move(printHooks));

    buildNavigationBar();
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setGeometry(0, kBarHeight, kDesignWidth, kDesignHeight - kBarHeight - kStatusHeight);
    buildCashierPage();
    buildTransactionsPage();
    buildMemberPage();
    buildInvoicePage();
    Pan_stp = new QWidget;
    Pan_stp->setObjectName(QStringLiteral("Pan_stp"));
    pendingNote(Pan_stp);
    Pan_XGMM = new QWidget;
    Pan_XGMM->setObjectName(QStringLiteral("Pan_XGMM"));
    pendingNote(Pan_XGMM);
    for (QWidget *page : {pl1, pl5, pl2, Pan_FP, Pan_stp, Pan_XGMM}) Pages->addWidget(page);
    buildStatusBar();

    Timsys = new QTimer(this);
    Timsys->setInterval(10000);
    connect(Timsys, &QTimer::timeout, this, &TF_MAIN::TimsysTimer);
    TimGetFrom = new QTimer(this);
    TimGetFrom->setInterval(5000);
    connect(TimGetFrom, &QTimer::timeout, this, &TF_MAIN::TimGetFromTimer);
    Timget = new QTimer(this);
    Timget->setInterval(1000);
    connect(Timget, &QTimer::timeout, this, &TF_MAIN::TimgetTimer);
    timecnt = new QTimer(this);
    timecnt->setInterval(280);
    connect(timecnt, &QTimer::timeout, this, &TF_MAIN::timecntTimer);
    Tim_CLOSE = new QTimer(this);
    Tim_CLOSE->setInterval(300);
    Tim_CLOSE->setSingleShot(true);
    connect(Tim_CLOSE, &QTimer::timeout, this, &TF_MAIN::Tim_CLOSETimer);
    TimGetFrom->start();

    // The first bytes of any reply on the window's own client end both time-outs.
    connect(exchange_.get(), &tovan::BlockingExchange::workBegin, this, &TF_MAIN::ResetProgress);

    Img_syt2->show();
    installEventFilter(this);
}

TF_MAIN::~TF_MAIN() = default;

void TF_MAIN::buildNavigationBar() {
    Pan_TOP = panel(this, QStringLiteral("Pan_TOP"), QRect(0, 0, kDesignWidth, kBarHeight));
    Pan_TOP->setAttribute(Qt::WA_StyledBackground);
    Image_top = label(Pan_TOP, QStringLiteral("Image_top"), QStringLiteral("Tovan 收银台"), QRect(10, 0, 200, kBarHeight));
    Image_top->setStyleSheet(QStringLiteral("color:white;font-size:22px;font-weight:bold;"));
    struct Entry {
        QWidget **panel;
        QToolButton **button;
        const char *panelName;
        const char *buttonName;
        const char *caption;
        void (TF_MAIN::*slot)();
    };
    const Entry entries[] = {
        {&Pan_SYT, &SpeedButton74, "Pan_SYT", "SpeedButton74", "收银台", &TF_MAIN::SpeedButton74Click},
        {&Pan_TJ, &SPD_TJ, "Pan_TJ", "SPD_TJ", "交易统计", &TF_MAIN::SPD_TJClick},
        {&Panel3, &SPD_HY, "Panel3", "SPD_HY", "会员", &TF_MAIN::SPD_HYClick},
        {&Panel_FPBT, &SPD_FPDD, "Panel_FPBT", "SPD_FPDD", "发票", &TF_MAIN::SPD_FPDDClick},
        {&Panel5, &SPD_SZ, "Panel5", "SPD_SZ", "设置", &TF_MAIN::SPD_SZClick},
        {&Panel1, &spd_xgMM, "Panel1", "spd_xgMM", "修改密码", &TF_MAIN::spd_xgMMClick},
        {&Panel2, &spd_CXDL, "Panel2", "spd_CXDL", "退出", &TF_MAIN::spd_CXDLClick},
    };
    int x = 230;
    for (const Entry &e : entries) {
        *e.panel = panel(Pan_TOP, QString::fromLatin1(e.panelName), QRect(x, 0, 110, kBarHeight));
        *e.button = flatButton(*e.panel, QString::fromLatin1(e.buttonName), QString::fromUtf8(e.caption));
        (*e.button)->setGeometry(0, 0, 110, kBarHeight);
        connect(*e.button, &QToolButton::clicked, this, e.slot);
        x += 115;
    }
    const auto highlight = [&](QWidget *under, const QString &name) {
        QLabel *l = label(under, name, QString(), QRect(10, kBarHeight - 5, 90, 4));
        l->setStyleSheet(QStringLiteral("background:#ffd34d;"));
        l->hide();
        return l;
    };
    Img_syt2 = highlight(Pan_SYT, QStringLiteral("Img_syt2"));
    Img_TJ2 = highlight(Pan_TJ, QStringLiteral("Img_TJ2"));
    IMG_QT2 = highlight(Panel3, QStringLiteral("IMG_QT2"));
    for (QWidget *w : {static_cast<QWidget *>(Pan_TOP), static_cast<QWidget *>(Image_top)}) w->installEventFilter(this);
    for (QLabel *l : {Img_syt2, Img_TJ2, IMG_QT2}) l->installEventFilter(this);
}

void TF_MAIN::buildStatusBar() {
    Pan_bottom = panel(this, QStringLiteral("Pan_bottom"), QRect(0, kDesignHeight - kStatusHeight, kDesignWidth,
                                                                 kStatusHeight));
    Pan_bottom->setAttribute(Qt::WA_StyledBackground);
    Pan_lv = label(Pan_bottom, QStringLiteral("Pan_lv"), QStringLiteral("● 在线"), QRect(8, 5, 60, 20));
    Pan_lv->setStyleSheet(QStringLiteral("color:#1e9e3a;"));
    Pan_ho = label(Pan_bottom, QStringLiteral("Pan_ho"), QStringLiteral("● 离线"), QRect(8, 5, 60, 20));
    Pan_ho->setStyleSheet(QStringLiteral("color:#c0392b;"));
    Pan_ho->hide();
    Lab_userid = label(Pan_bottom, QStringLiteral("Lab_userid"), QString(), QRect(80, 5, 120, 20));
    Lab_shopname = label(Pan_bottom, QStringLiteral("Lab_shopname"), QString(), QRect(210, 5, 220, 20));
    Lab_level = label(Pan_bottom, QStringLiteral("Lab_level"), QString(), QRect(440, 5, 140, 20));
    lab_POS = label(Pan_bottom, QStringLiteral("lab_POS"), QString(), QRect(590, 5, 150, 20));
    Label25 = label(Pan_bottom, QStringLiteral("Label25"), QString(), QRect(750, 5, 150, 20));
    Lab_Time = label(Pan_bottom, QStringLiteral("Lab_Time"), QString(), QRect(910, 5, 180, 20));
}

void TF_MAIN::buildCashierPage() {
    pl1 = new QWidget;
    pl1->setObjectName(QStringLiteral("pl1"));
    label(pl1, QStringLiteral("AmountCaption"), QStringLiteral("金额:"), QRect(30, 20, 100, 30));
    Edit1 = edit(pl1, QStringLiteral("Edit1"), QRect(30, 50, 400, 44));
    label(pl1, QStringLiteral("CodeCaption"), QStringLiteral("付款码:"), QRect(30, 100, 100, 30));
    Edit2 = edit(pl1, QStringLiteral("Edit2"), QRect(30, 130, 400, 44));
    Pan_BKZK = panel(pl1, QStringLiteral("Pan_BKZK"), QRect(30, 180, 400, 50));
    label(Pan_BKZK, QStringLiteral("BkzCaption"), QStringLiteral("不打折金额:"), QRect(0, 8, 100, 30));
    EDIT_BKZ = edit(Pan_BKZK, QStringLiteral("EDIT_BKZ"), QRect(100, 3, 300, 44));
    QueryOrderNumber = edit(pl1, QStringLiteral("QueryOrderNumber"), QRect(0, 0, 10, 10));
    QueryOrderNumber->hide();
    QueryTransactionNumber = edit(pl1, QStringLiteral("QueryTransactionNumber"), QRect(0, 0, 10, 10));
    QueryTransactionNumber->hide();

    // Keypad: 7 8 9 / 4 5 6 / 1 2 3 / . 0 backspace, with enter and clear beside it.
    const int left = 30, top = 240, w = 95, h = 62, gap = 6;
    const int digitsAt[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {-1, 0, -2}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int d = digitsAt[row][col];
            const QRect place(left + col * (w + gap), top + row * (h + gap), w, h);
            QToolButton *b = nullptr;
            if (d >= 0) {
                b = KeypadDigit[static_cast<size_t>(d)] =
                    flatButton(pl1, QStringLiteral("KeypadDigit%1").arg(d), QString::number(d));
                b->setToolTip(QString::number(tovan::kVirtualKeyNumpad0 + d));
                connect(b, &QToolButton::clicked, this, &TF_MAIN::KeypadKeyClick);
            } else if (d == -1) {
                b = KeypadPoint = flatButton(pl1, QStringLiteral("KeypadPoint"), QStringLiteral("."));
                connect(b, &QToolButton::clicked, this, &TF_MAIN::KeypadPointClick);
            } else {
                b = KeypadBackspace = flatButton(pl1, QStringLiteral("KeypadBackspace"), QStringLiteral("←"));
                b->setToolTip(QString::number(tovan::kVirtualKeyBackspace));
                connect(b, &QToolButton::clicked, this, &TF_MAIN::KeypadKeyClick);
            }
            b->setGeometry(place);
        }
    }
    const int side = left + 3 * (w + gap);
    SpeedButton8 = flatButton(pl1, QStringLiteral("SpeedButton8"), QStringLiteral("清除"));
    SpeedButton8->setGeometry(side, top, w, 2 * h + gap);
    connect(SpeedButton8, &QToolButton::clicked, this, &TF_MAIN::SpeedButton12Click);
    KeypadEnter = flatButton(pl1, QStringLiteral("KeypadEnter"), QStringLiteral("确定"));
    KeypadEnter->setToolTip(QString::number(tovan::kVirtualKeyEnter));
    KeypadEnter->setGeometry(side, top + 2 * (h + gap), w, 2 * h + gap);
    connect(KeypadEnter, &QToolButton::clicked, this, &TF_MAIN::KeypadKeyClick);

    FKFS1 = panel(pl1, QStringLiteral("FKFS1"), QRect(left, 520, tovan::kNarrowPaymentPanel, 50));
    spd_fkfs1 = flatButton(FKFS1, QStringLiteral("spd_fkfs1"), QString());
    FKFS2 = panel(pl1, QStringLiteral("FKFS2"), QRect(left + tovan::kNarrowPaymentPanel + 9, 520,
                                                       tovan::kNarrowPaymentPanel, 50));
    spd_fkfs2 = flatButton(FKFS2, QStringLiteral("spd_fkfs2"), QString());
    FKFS1->hide();
    FKFS2->hide();

    btn_close = flatButton(pl1, QStringLiteral("btn_close"), QStringLiteral("收款"));
    btn_close->setGeometry(470, 240, 180, 4 * h + 3 * gap);
    Label1 = label(pl1, QStringLiteral("Label1"), QString(), QRect(470, 50, 200, 30));
    Lab_CNT = label(pl1, QStringLiteral("Lab_CNT"), QString(), QRect(470, 80, 200, 30));
    SpeedButton55 = flatButton(pl1, QStringLiteral("SpeedButton55"), QStringLiteral("隐藏"));
    SpeedButton55->setGeometry(470, 130, 85, 44);
    connect(SpeedButton55, &QToolButton::clicked, this, &TF_MAIN::SpeedButton55Click);
    SpeedButton6 = flatButton(pl1, QStringLiteral("SpeedButton6"), QStringLiteral("订单查询"));
    SpeedButton6->setGeometry(565, 130, 85, 44);
    SpeedButton29 = flatButton(pl1, QStringLiteral("SpeedButton29"), QStringLiteral("开票"));
    SpeedButton29->setGeometry(470, 180, 85, 44);
    spd_HX = flatButton(pl1, QStringLiteral("spd_HX"), QStringLiteral("权益核销"));
    spd_HX->setGeometry(565, 180, 85, 44);
    // The payment joins the pay button in a later stage; invoicing, order query, redemption
    // and the payment types join theirs likewise and stay off until then.
    for (QToolButton *b : {SpeedButton6, SpeedButton29, spd_HX, spd_fkfs1, spd_fkfs2}) b->setEnabled(false);

    Radio_KPLX = new TRadioGroup(QStringLiteral("开票类型"), QStringLiteral("Radio_KPLX"), pl1);
    Radio_KPLX->setGeometry(680, 200, 180, 10);
    fpMemo = new QPlainTextEdit(pl1);
    fpMemo->setObjectName(QStringLiteral("fpMemo"));
    fpMemo->hide();

    GroupBox = new QGroupBox(QStringLiteral("优惠券列表,请选择核销"), pl1);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    GroupBox->setGeometry(kCouponGroupLeft, 10, kCouponGroupWidth, 100);
    for (int i = 0; i < tovan::kMaxCoupons; ++i) {
        Goods[static_cast<size_t>(i)] = label(GroupBox, QStringLiteral("Goods_%1").arg(i), QString(), QRect(10, 0, 150, 50));
        gn[static_cast<size_t>(i)] = label(GroupBox, QStringLiteral("gn_%1").arg(i), QString(), QRect(165, 0, 45, 50));
        gn[static_cast<size_t>(i)]->setAlignment(Qt::AlignCenter);
    }
    goodsMemo = new QPlainTextEdit(pl1);
    goodsMemo->setObjectName(QStringLiteral("goodsMemo"));
    goodsMemo->hide();
    priceMemo = new QPlainTextEdit(pl1);
    priceMemo->setObjectName(QStringLiteral("priceMemo"));
    priceMemo->hide();

    GroupFP = new QGroupBox(QStringLiteral("请输入发票备注"), pl1);
    GroupFP->setObjectName(QStringLiteral("GroupFP"));
    GroupFP->setGeometry(kCouponGroupLeft, 10, kCouponGroupWidth, 120);
    FPBZ_MEMO = new QPlainTextEdit(GroupFP);
    FPBZ_MEMO->setObjectName(QStringLiteral("FPBZ_MEMO"));
    FPBZ_MEMO->setGeometry(8, 24, kCouponGroupWidth - 16, 88);
    GroupFP->hide();

    BILLNO = label(pl1, QStringLiteral("BILLNO"), QString(), QRect(0, 0, 10, 10));
    BILLNO->hide();

    // Enter moves from the amounts to the code; Enter in the code pays, so a scanner that ends
    // its input with Enter starts the payment.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(EDIT_BKZ, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, btn_close, [this] { btn_close->click(); });
}

void TF_MAIN::buildTransactionsPage() {
    pl5 = new QWidget;
    pl5->setObjectName(QStringLiteral("pl5"));
    pendingNote(pl5);
    Radio_ZF = new TRadioGroup(QStringLiteral("支付类型"), QStringLiteral("Radio_ZF"), pl5);
    Radio_ZF->setGeometry(20, 60, 360, 60);
    Pan_JB = buttonPanel(pl5, QStringLiteral("Pan_JB"), QStringLiteral("交班"), QRect(400, 70, 80, 40));
    Panel_TK = buttonPanel(pl5, QStringLiteral("Panel_TK"), QStringLiteral("退款"), QRect(490, 70, 80, 40));
    Pane_FP = buttonPanel(pl5, QStringLiteral("Pane_FP"), QStringLiteral("发票"), QRect(580, 70, 80, 40));
    StringGrid1 = new TExtStringGrid(pl5);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(20, 130, 1060, 250);
    StringGrid1->SetColCount(11);
    StringGrid1->SetRowCount(1);
    EStringGrid1 = new TExtStringGrid(pl5);
    EStringGrid1->setObjectName(QStringLiteral("EStringGrid1"));
    EStringGrid1->setGeometry(20, 390, 1060, 180);
    EStringGrid1->SetColCount(11);
    EStringGrid1->SetRowCount(1);
    TransPanel1 = label(pl5, QStringLiteral("TransPanel1"), QString(), QRect(390, 220, 320, 60));
    TransPanel1->setAlignment(Qt::AlignCenter);
    TransPanel1->setStyleSheet(QStringLiteral("background:#fffbe6;border:1px solid #d9b300;font-size:18px;"));
    TransPanel1->hide();
    Lab_TKDH = label(pl5, QStringLiteral("Lab_TKDH"), QString(), QRect(0, 0, 1, 1));
    Lab_JE = label(pl5, QStringLiteral("Lab_JE"), QString(), QRect(0, 0, 1, 1));
    Lab_info = label(pl5, QStringLiteral("Lab_info"), QString(), QRect(0, 0, 1, 1));
    Lab_TKZT = label(pl5, QStringLiteral("Lab_TKZT"), QString(), QRect(0, 0, 1, 1));
    for (QLabel *l : {Lab_TKDH, Lab_JE, Lab_info, Lab_TKZT}) l->hide();
}

void TF_MAIN::buildMemberPage() {
    pl2 = new QWidget;
    pl2->setObjectName(QStringLiteral("pl2"));
    pendingNote(pl2);
    RadioVIP = new TRadioGroup(QStringLiteral("类型"), QStringLiteral("RadioVIP"), pl2);
    RadioVIP->setGeometry(20, 60, 460, 60);
    Pan_VIP = panel(pl2, QStringLiteral("Pan_VIP"), QRect(20, 130, 1060, 50));
    int x = 0;
    const auto vipButton = [&](const QString &name, const QString &caption) {
        QWidget *p = buttonPanel(Pan_VIP, name, caption, QRect(x, 5, 90, 40));
        x += 95;
        return p;
    };
    Pan_KK = vipButton(QStringLiteral("Pan_KK"), QStringLiteral("扣款"));
    Pan_HYCZ = vipButton(QStringLiteral("Pan_HYCZ"), QStringLiteral("充值"));
    Pan_HYCZ2 = vipButton(QStringLiteral("Pan_HYCZ2"), QStringLiteral("充值"));
    Pan_CZZF = vipButton(QStringLiteral("Pan_CZZF"), QStringLiteral("充值作废"));
    Pan_SGJF = vipButton(QStringLiteral("Pan_SGJF"), QStringLiteral("手工积分"));
    Panvip_tk = vipButton(QStringLiteral("Panvip_tk"), QStringLiteral("退款"));
    Pane_FP2 = vipButton(QStringLiteral("Pane_FP2"), QStringLiteral("发票"));
    Pan_KPZT = vipButton(QStringLiteral("Pan_KPZT"), QStringLiteral("开票状态"));
}

void TF_MAIN::buildInvoicePage() {
    Pan_FP = new QWidget;
    Pan_FP->setObjectName(QStringLiteral("Pan_FP"));
    pendingNote(Pan_FP);
    Pan_YHT = buttonPanel(Pan_FP, QStringLiteral("Pan_YHT"), QStringLiteral("云后台"), QRect(20, 60, 90, 40));
    CB_GL = flatButton(Pan_FP, QStringLiteral("CB_GL"), QStringLiteral("关联单号"));
    CB_GL->setCheckable(true);
    CB_GL->setGeometry(120, 60, 90, 40);
    InvoiceSearch1 = edit(Pan_FP, QStringLiteral("InvoiceSearch1"), QRect(220, 60, 200, 40));
    InvoiceSearch2 = edit(Pan_FP, QStringLiteral("InvoiceSearch2"), QRect(430, 60, 200, 40));
}

// --- shared operations ---

bool TF_MAIN::Busy() const { return requestProgress_.Running() || paymentProgress_.Running(); }

bool TF_MAIN::BusyGuard() {
    if (!Busy()) return false;
    tovan::ShowMessageBox(tovan::kBusyNoticeText, 1, kBusyNoticeSeconds, this);
    return true;
}

void TF_MAIN::StartRequestProgress() {
    requestProgress_.Start();
    Timget->start();
}

void TF_MAIN::StartBackgroundRequest(int kind) {
    const tovan::AppSettings &settings = tovan::Settings();
    tovan::SigningContext context;
    context.requestKey = settings.Deploy.keys.requestKey;
    context.tokenKey = settings.Deploy.keys.tokenKey;
    context.fallbackBase = settings.ServiceBase.toStdString();
    auto *worker = new TMyThread(kind, requestParams_, tovan::Session(), settings, std::move(context));
    connect(worker, &tovan::RequestWorker::replied, this, &TF_MAIN::BackgroundReply, Qt::QueuedConnection);
    worker->start();
}

void TF_MAIN::StartPaymentProgress(const QString &caption) {
    paymentProgress_.Start(caption);
    timecnt->start();
}

void TF_MAIN::ResetProgress() {
    requestProgress_.Reset();
    paymentProgress_.Reset();
    TransPanel1->hide();
    Timget->stop();
    timecnt->stop();
    // Text-only labels: setText leaves an already empty one alone, where clear() would repaint it.
    Lab_CNT->setText(QString());
    Label1->setText(QString());
}

void TF_MAIN::ResetBarPictures() {
    for (QLabel *l : {Img_syt2, Img_TJ2, IMG_QT2}) l->hide();
}

void TF_MAIN::showNotice(const tovan::Notice &notice) {
    tovan::ShowMessageBox(notice.text, notice.buttons, notice.seconds, this);
}

void TF_MAIN::BackgroundReply(int kind, const QString &text) {
    ResetProgress();
    replyBuffer_ = text;
    const QString reply = std::exchange(replyBuffer_, QString());
    dispatch_.Dispatch(kind, reply, [this](const tovan::Notice &notice) { showNotice(notice); });
}

void TF_MAIN::showPage(QWidget *page) { Pages->setCurrentWidget(page); }

// --- navigation ---

void TF_MAIN::SpeedButton74Click() {
    if (BusyGuard()) return;
    showPage(pl1);
    Edit1->setFocus();
    ResetBarPictures();
}

void TF_MAIN::SPD_TJClick() {
    ResetBarPictures();
    showPage(pl5);
}

void TF_MAIN::SPD_SZClick() { showPage(Pan_stp); }

void TF_MAIN::spd_xgMMClick() { showPage(Pan_XGMM); }

void TF_MAIN::SPD_HYClick() { showPage(pl2); }

void TF_MAIN::SPD_FPDDClick() { showPage(Pan_FP); }

void TF_MAIN::spd_CXDLClick() {
    if (hooks_.openExitDialog) hooks_.openExitDialog();
}

// --- keypad ---

void TF_MAIN::KeypadKeyClick() {
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button) return;
    const tovan::KeypadKey key = tovan::KeyForVirtualKey(button->toolTip().toInt());
    QWidget *target = QApplication::focusWidget();
    if (key.key == 0 || !target) return;
    const Qt::KeyboardModifiers modifiers = key.keypad ? Qt::KeypadModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key.key, modifiers, key.text);
    QKeyEvent release(QEvent::KeyRelease, key.key, modifiers, key.text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void TF_MAIN::KeypadPointClick() {
    Edit1->setText(tovan::AmountWithDecimalPoint(Edit1->text()));
    Edit1->setCursorPosition(static_cast<int>(Edit1->text().size()));
}

void TF_MAIN::SpeedButton12Click() {
    for (QLineEdit *e : {Edit1, Edit2, EDIT_BKZ, QueryOrderNumber, QueryTransactionNumber}) e->clear();
    if (Edit1->isVisible() && Edit1->isEnabled()) Edit1->setFocus();
}

void TF_MAIN::SpeedButton55Click() {
    if (!paymentProgress_.Running()) {
        hide();
        if (hooks_.showLogoHidden) hooks_.showLogoHidden();
        return;
    }
    if (tovan::ShowMessageBox(QStringLiteral("确定取消支付等待？"), 2, kBusyNoticeSeconds, this) != 1) return;
    exchange_->Abort();
    ResetProgress();
    Edit1->clear();
    Edit2->clear();
}

// --- showing and activating ---

void TF_MAIN::FormShow() {
    const tovan::SessionInfo &session = tovan::Session();
    const tovan::AppSettings &settings = tovan::Settings();

    const tovan::InvoiceTypeGroup types = tovan::DecideInvoiceTypes(session.fp_info);
    Radio_KPLX->setVisible(types.visible);
    Radio_KPLX->SetItems(types.names, 1);
    Radio_KPLX->SetItemIndex(types.selected);
    fpMemo->setPlainText(types.ids.join(QLatin1Char('\n')));
    Radio_KPLX->setGeometry(Radio_KPLX->x(), types.atTop ? 10 : Radio_KPLX->y(), Radio_KPLX->width(), types.height);

    const tovan::CouponGroup coupons = tovan::DecideCoupons(session.goods_info);
    for (size_t i = 0; i < Goods.size(); ++i) {
        Goods[i]->hide();
        gn[i]->hide();
    }
    QStringList names, prices;
    for (size_t i = 0; i < coupons.coupons.size(); ++i) {
        const tovan::CouponPanel &c = coupons.coupons[i];
        Goods[i]->setText(c.couponname);
        Goods[i]->setToolTip(c.goods_id);
        Goods[i]->move(Goods[i]->x(), c.top);
        gn[i]->setText(QStringLiteral("0"));
        gn[i]->setStyleSheet(QStringLiteral("color:black;"));
        gn[i]->move(gn[i]->x(), c.top);
        Goods[i]->show();
        gn[i]->show();
        names << c.goods_name;
        prices << c.goods_price;
    }
    goodsMemo->setPlainText(names.join(QLatin1Char('\n')));
    priceMemo->setPlainText(prices.join(QLatin1Char('\n')));
    GroupBox->setVisible(coupons.visible);
    if (coupons.visible) GroupBox->resize(GroupBox->width(), coupons.height);
    resize(tovan::WindowWidthForCoupons(coupons, GroupBox->x(), GroupBox->width()), height());

    GroupFP->setVisible(settings.ShowInvoiceRemark == QStringLiteral("1") && !folder_.Has(QStringLiteral("fpnew.kvx")));
    FPBZ_MEMO->clear();
    GroupFP->move(GroupFP->x(), coupons.visible ? GroupBox->y() + GroupBox->height() + 10 : GroupBox->y());

    Lab_userid->setText(session.LoginName);
    Lab_shopname->setText(session.shopname);
    Lab_level->setText(tovan::LevelCaption(session.level));
    layouts_->SetHeader(session.shopname, session.LoginName);

    showPage(pl1);
}

void TF_MAIN::applyPaymentTypes() {
    const tovan::PaymentTypeButtons b = tovan::DecidePaymentTypes(
        folder_.Has(QStringLiteral("JF.kvx")), folder_.Has(QStringLiteral("xj.kvx")), tovan::Session().PaymentTypes);
    Radio_ZF->SetItems(b.radioItems, b.radioColumns);
    Radio_ZF->SetItemIndex(0);
    FKFS1->setVisible(b.fkfs1Visible);
    FKFS2->setVisible(b.fkfs2Visible);
    spd_fkfs1->setText(b.fkfs1Caption);
    spd_fkfs2->setText(b.fkfs2Caption);
    FKFS1->resize(b.fkfs1Wide ? tovan::kWidePaymentPanel : tovan::kNarrowPaymentPanel, FKFS1->height());
    spd_fkfs1->setGeometry(0, 0, FKFS1->width(), FKFS1->height());
    spd_fkfs2->setGeometry(0, 0, FKFS2->width(), FKFS2->height());
}

void TF_MAIN::applyMemberTypes() {
    const tovan::AppSettings &settings = tovan::Settings();
    const tovan::MemberTypeItems m =
        tovan::DecideMemberTypes(tovan::Session().level, settings.Edition.Edition == tovan::kTongwanEdition);
    RadioVIP->SetItems(m.items, m.columns);
    RadioVIP->SetItemIndex(0);
    Pan_KK->setVisible(m.Pan_KK);
    Pan_HYCZ->setVisible(m.Pan_HYCZ);
    if (m.Pan_HYCZ2) Pan_HYCZ2->setVisible(*m.Pan_HYCZ2);
    Pan_CZZF->setVisible(m.Pan_CZZF);
}

void TF_MAIN::FormActivate() {
    InvoiceSearch1->clear();
    InvoiceSearch2->clear();
    if (Edit1->isVisible() && Edit1->isEnabled()) Edit1->setFocus();

    const tovan::AppSettings &settings = tovan::Settings();
    applyMemberTypes();
    const tovan::MainSwitches s = tovan::DecideMainSwitches(tovan::Session(), settings, folder_);
    Pan_KPZT->setVisible(s.Pan_KPZT);
    Pan_VIP->setVisible(s.Pan_VIP);
    Pan_YHT->setVisible(s.Pan_YHT);
    CB_GL->setChecked(s.CB_GL_checked);
    Panel_FPBT->setVisible(s.Panel_FPBT);
    Pane_FP->setVisible(s.Pane_FP);
    Pane_FP2->setVisible(s.Pane_FP);
    Pan_JB->setVisible(s.Pan_JB);
    Pan_BKZK->setVisible(s.Pan_BKZK);
    Panel_TK->setVisible(s.Panel_TK);
    Panvip_tk->setVisible(s.Panel_TK);
    Pan_SGJF->setVisible(s.Pan_SGJF);

    // The fee and received columns stay out of sight.
    for (TExtStringGrid *grid : {StringGrid1, EStringGrid1}) {
        grid->Columns()[7].SetVisible(false);
        grid->Columns()[8].SetVisible(false);
    }
    lab_POS->setText(settings.Station);
    applyPaymentTypes();
    Label25->setText(QStringLiteral("版本:") + settings.Edition.EditionVersion);
    Pan_lv->show();
    Pan_ho->hide();
    Lab_Time->setText(now());
    Timsys->start();
    tovan::ApplyStandardTitle(this);
    ResetBarPictures();
}

void TF_MAIN::FormClose() {
    exchange_->Abort();
    Edit1->clear();
    Edit2->clear();
    EDIT_BKZ->clear();
}

// --- timers ---

void TF_MAIN::TimsysTimer() {
    const bool online = tovan::InternetConnected();
    Pan_lv->setVisible(online);
    Pan_ho->setVisible(!online);
    Lab_Time->setText(now());
}

void TF_MAIN::TimGetFromTimer() {
    if (folder_.Has(QStringLiteral("F_NO.kvx")) || !isVisible()) return;
    tovan::BringProgramToFront(this);
}

void TF_MAIN::TimgetTimer() {
    TransPanel1->show();
    const tovan::ProgressTick tick = requestProgress_.Tick();
    if (tick.timedOut) {
        exchange_->Abort();
        ResetProgress();
        tovan::ShowMessageBox(tovan::kRequestTimedOut, 1, 0, this);
        return;
    }
    TransPanel1->setText(tick.text);
}

void TF_MAIN::timecntTimer() {
    const tovan::ProgressTick tick = paymentProgress_.Tick();
    if (tick.timedOut) {
        exchange_->Abort();
        ResetProgress();
        tovan::ShowMessageBox(tovan::kPaymentTimedOut, 1, 0, this);
        return;
    }
    Label1->setText(tick.text);
    Lab_CNT->setText(QString::number(paymentProgress_.Seconds()));
}

void TF_MAIN::Tim_CLOSETimer() {
    Tim_CLOSE->stop();
    close();
}

// --- events ---

void TF_MAIN::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TF_MAIN::closeEvent(QCloseEvent *event) {
    FormClose();
    QWidget::closeEvent(event);
}

bool TF_MAIN::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    // A modal message blocks this window as a whole, which the toolkit tracks for the window
    // itself. Its controls do nothing with the news, and passing it to each of the hundreds of
    // them, on the way in and on the way out, held up every success notice of a payment.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) return true;
    return QWidget::event(event);
}

bool TF_MAIN::eventFilter(QObject *watched, QEvent *event) {
    // The borderless window is dragged by its background, the top picture and the bar.
    const bool handle = watched == this || watched == Pan_TOP || watched == Image_top || watched == Img_syt2 ||
                        watched == Img_TJ2 || watched == IMG_QT2;
    if (!handle) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragging_ = true;
            dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        }
    } else if (event->type() == QEvent::MouseMove && dragging_) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton) move(mouse->globalPosition().toPoint() - dragOffset_);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        dragging_ = false;
    }
    return QWidget::eventFilter(watched, event);
}
