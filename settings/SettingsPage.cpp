#include "settings/SettingsPage.h"

#include <QLabel>
#include <QPrinterInfo>

#include "cashier/Controls.h"
#include "session/ProgramRestart.h"
#include "session/TF_INPUTBOX.h"
#include "settings/SettingsForm.h"

namespace tovan {

namespace {

// Pixel columns: the radio groups span x 40 to 370, the captions 420 to 590 and the fields 600 to
// 1040, which leaves 10 pixels between a caption and its field.
constexpr int kChoiceLeft = 40, kChoiceWidth = 330, kChoiceHeight = 70;
constexpr int kCaptionLeft = 420, kCaptionWidth = 170, kFieldLeft = 600, kFieldWidth = 440, kRowHeight = 36;

}  // namespace

SettingsPage::SettingsPage(MainContext &host, QString program, QWidget *parent)
    : MainPage(QStringLiteral("Pan_stp"), parent), host_(host), program_(std::move(program)) {
    setStyleSheet(QStringLiteral("QLineEdit,QComboBox{font-size:16px;} QLabel{font-size:15px;}"
                                 " #Panel11{background:#1f6fb2;color:white;font-size:20px;border-radius:4px;}"));
    // Stacks the radio groups 86 pixels apart (70 high plus a gap of 16), so row 2 starts at y =
    // 20 + 2 * 86 = 192.
    const auto choice = [this](const QString &title, const QString &name, const QStringList &items, int row) {
        auto *group = new TRadioGroup(title, name, this);
        group->SetItems(items, 2);
        group->setGeometry(kChoiceLeft, 20 + row * (kChoiceHeight + 16), kChoiceWidth, kChoiceHeight);
        return group;
    };
    // fill and Values exchange just the index of the selected item, so the order of these texts is
    // the meaning of the stored choice; swapping two of them would reinterpret existing settings.
    Radio2 = choice(QStringLiteral("打印版面规格"), QStringLiteral("Radio2"), {QStringLiteral("80版面"), QStringLiteral("58版面")}, 0);
    RadioGroup3 = choice(QStringLiteral("是否需要交班"), QStringLiteral("RadioGroup3"), {QStringLiteral("否"), QStringLiteral("是")}, 1);
    RadioGroup4 = choice(QStringLiteral("是否显示发票备注框"), QStringLiteral("RadioGroup4"),
                         {QStringLiteral("否"), QStringLiteral("是")}, 2);
    // The reduced cashier screen does not exist; the choice is kept as loaded and saved unchanged.
    Radio1 = choice(QStringLiteral("收银界面规格"), QStringLiteral("Radio1"), {QStringLiteral("普通"), QStringLiteral("缩小")}, 3);
    Radio1->hide();

    // Captured by reference below, so the calls must follow the order of the lines on the page
    // from top to bottom.
    int row = 0;
    const auto caption = [this, &row](const QString &name, const QString &text) {
        QLabel *label = Label(this, name, text, QRect(kCaptionLeft, 20 + row * (kRowHeight + 6), kCaptionWidth, kRowHeight));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    // The caption is placed before `row` moves on, which puts both on the same line; row 3, for
    // example, lies at y = 20 + 3 * 42 = 146.
    const auto field = [this, &row, &caption](const QString &name, const QString &text) {
        caption(QStringLiteral("Lab_") + name, text);
        QLineEdit *edit = Edit(this, name, QRect(kFieldLeft, 20 + row * (kRowHeight + 6), kFieldWidth, kRowHeight));
        ++row;
        return edit;
    };
    // Row 0 is laid out by hand because `field` makes line edits and this one is a combo box; the
    // ++row at its end does what `field` does for the others.
    caption(QStringLiteral("Lab_EdT_PRINT"), QStringLiteral("默认打印机名称:"));
    EdT_PRINT = new QComboBox(this);
    EdT_PRINT->setObjectName(QStringLiteral("EdT_PRINT"));
    EdT_PRINT->setEditable(true);
    // Without this, Enter in the edit part would add a typed name to the list as if the system had
    // such a printer.
    EdT_PRINT->setInsertPolicy(QComboBox::NoInsert);
    EdT_PRINT->setGeometry(kFieldLeft, 20, kFieldWidth, kRowHeight);
    ++row;
    EdT_STATION = field(QStringLiteral("EdT_STATION"), QStringLiteral("站点信息配置:"));
    EdT_TKCNT = field(QStringLiteral("EdT_TKCNT"), QStringLiteral("退款打单数量:"));
    EdT_TKSJ = field(QStringLiteral("EdT_TKSJ"), QStringLiteral("支付成功弹框时间:"));
    EdT_FPEWM = field(QStringLiteral("EdT_FPEWM"), QStringLiteral("发票二维码方式:"));
    EdT_FPTT = field(QStringLiteral("EdT_FPTT"), QStringLiteral("发票有效期(天):"));
    EdT_FPTEXT = field(QStringLiteral("EdT_FPTEXT"), QStringLiteral("发票温馨提示:"));
    EdT_FPBZ = field(QStringLiteral("EdT_FPBZ"), QStringLiteral("默认发票备注:"));
    EdT_DGJ = field(QStringLiteral("EdT_DGJ"), QStringLiteral("云舟门店编号:"));
    Edit_TKMM = field(QStringLiteral("Edit_TKMM"), QStringLiteral("退款密码验证:"));
    KPMM_TXT = field(QStringLiteral("KPMM_TXT"), QStringLiteral("开票密码验证:"));
    // The echo mode masks the display alone; text() still returns the real characters, which
    // Values relies on.
    for (QLineEdit *secret : {Edit_TKMM, KPMM_TXT}) secret->setEchoMode(QLineEdit::Password);
    EdT_FPTEXT->setToolTip(QStringLiteral("多行之间以##分隔"));

    Panel11 = new QPushButton(QStringLiteral("保存设置"), this);
    Panel11->setObjectName(QStringLiteral("Panel11"));
    // The printer row and ten fields have brought `row` to 11, so the button sits at y = 20 + 11 *
    // 42 + 10 = 492.
    Panel11->setGeometry(kFieldLeft, 20 + row * (kRowHeight + 6) + 10, 200, 48);
    connect(Panel11, &QPushButton::clicked, this, &SettingsPage::Panel11Click);
}

// Asks again at each opening, and an accepted answer refills the page, so edits left unsaved from
// an earlier visit are overwritten. A wrong password is answered with a notice, a cancelled prompt
// with nothing.
bool SettingsPage::PageOpen() {
    switch (JudgeMaintenanceAnswer(Settings().MaintenancePassword, InputBox(kMaintenancePrompt))) {
    case MaintenanceAnswer::Open:
        fill(ShownSettings(Settings(), host_.Folder()));
        return true;
    case MaintenanceAnswer::Wrong:
        host_.Notify({kMaintenanceRefused, 1, 0});
        return false;
    case MaintenanceAnswer::Cancelled:
        return false;
    }
    return false;
}

void SettingsPage::fill(const SettingsPageValues &v) {
    shown_ = v;
    Radio2->SetItemIndex(v.PrintFormatIndex);
    Radio1->SetItemIndex(v.DisplayModeIndex);
    RadioGroup3->SetItemIndex(v.ShiftModeIndex);
    RadioGroup4->SetItemIndex(v.ShowInvoiceRemarkIndex);
    // The printers of the system as they are now, the stored name shown even when it is not one of them.
    EdT_PRINT->clear();
    EdT_PRINT->addItems(QPrinterInfo::availablePrinterNames());
    EdT_PRINT->setCurrentText(v.PrinterName);
    EdT_STATION->setText(v.Station);
    EdT_TKCNT->setText(v.RefundCopies);
    EdT_TKSJ->setText(v.SuccessPopupSeconds);
    EdT_FPEWM->setText(v.InvoiceQrMode);
    EdT_FPTT->setText(v.InvoiceQrDays);
    EdT_FPTEXT->setText(v.InvoiceTip);
    EdT_FPBZ->setText(v.DefaultInvoiceRemark);
    EdT_DGJ->setText(v.PartnerStoreNo);
    Edit_TKMM->setText(v.RefundPassword);
    KPMM_TXT->setText(v.InvoicePassword);
}

SettingsPageValues SettingsPage::Values() const {
    SettingsPageValues v;
    v.Station = EdT_STATION->text();
    v.DisplayModeIndex = ChosenPosition(Radio1->ItemIndex(), shown_.DisplayModeIndex);
    v.PrintFormatIndex = ChosenPosition(Radio2->ItemIndex(), shown_.PrintFormatIndex);
    v.PrinterName = EdT_PRINT->currentText();
    v.ShiftModeIndex = ChosenPosition(RadioGroup3->ItemIndex(), shown_.ShiftModeIndex);
    v.RefundCopies = EdT_TKCNT->text();
    v.SuccessPopupSeconds = EdT_TKSJ->text();
    v.InvoiceQrMode = EdT_FPEWM->text();
    v.InvoiceQrDays = EdT_FPTT->text();
    v.InvoiceTip = EdT_FPTEXT->text();
    v.ShowInvoiceRemarkIndex = ChosenPosition(RadioGroup4->ItemIndex(), shown_.ShowInvoiceRemarkIndex);
    v.DefaultInvoiceRemark = EdT_FPBZ->text();
    v.PartnerStoreNo = EdT_DGJ->text();
    v.InvoicePassword = KPMM_TXT->text();
    v.RefundPassword = Edit_TKMM->text();
    return v;
}

void SettingsPage::Panel11Click() { SAVEInfoLog(); }

// Saving comes before the restart, because the new process can load just what has been written by
// then.
void SettingsPage::SAVEInfoLog() {
    SaveSettings(Settings(), host_.Folder(), Values());
    RestartAfterSaving(program_, host_.Folder());
}

}  // namespace tovan
