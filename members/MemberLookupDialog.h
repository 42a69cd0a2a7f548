#pragma once
// The member windows that start with a lookup: the phone number or member code field, the
// phone/code switch with its prompt, the member summary, the hidden lookup button reached by
// Enter, and the touch keypad that types into whichever field has the focus.
#include <QCheckBox>
#include <QLineEdit>
#include <QRect>

#include <array>

#include "members/MemberDialog.h"
#include "members/MemberLookup.h"
#include "members/MemberOperation.h"

namespace tovan {

// A lookup window's own words.
struct LookupTexts {
    QString codePrompt;      // the prompt while the switch says "member code"
    QString wrongPhone;
    QString wrongCode;
    QString failurePrefix = QStringLiteral("获取会员资料出错！！");
    QString method = QStringLiteral("info");   // the member query window asks "info_list"
    QString phonePrompt = kPhonePrompt;        // the prompt while the switch says "phone number"
};

class MemberLookupDialog : public MemberDialog {
    Q_OBJECT
public:
    MemberLookupDialog(MainContext &host, const QString &name, const QString &caption, LookupTexts texts,
                       QWidget *parent = nullptr);

    bool MemberLoaded() const { return !Lab_OPENID->text().isEmpty(); }
    // The member of the last successful lookup.
    const MemberRecord &Member() const { return member_; }

    QLabel *Label2;
    QLineEdit *Edit_CODE;
    QCheckBox *CheckBox1;
    QLabel *Label1;
    QToolButton *btn_close;   // hidden: the lookup
    std::array<QToolButton *, 10> KeypadDigit{};
    QToolButton *KeypadBackspace, *KeypadPoint;

public slots:
    void btn_closeClick();
    void CheckBox1Click();
    void KeypadKeyClick();

protected:
    // The prompt `Label2` of the switch's state.
    void ShowPrompt();
    // Lays the twelve keypad buttons out in rows of `columns` inside `area`.
    void PlaceKeypad(const QRect &area, int columns);
    // Enter in an operation field: confirm with a member loaded, else look up.
    void ConfirmOrLookup();
    // Enter in the code field of the card deduction and points windows: a code there is looked
    // up (its member replaces the loaded one); only an empty field confirms for the loaded member.
    void CodeEnter();
    // Where the focus goes once a member is loaded.
    virtual QWidget *FirstOperationField() = 0;
    // The member fields an operation reply or the closing empties (beyond Lab_OPENID).
    virtual void ClearOperationFields() = 0;
    // A lookup found the member (loaded and summarised); `replyText` is the whole reply.
    virtual void LookupSucceeded(const QString &replyText) { Q_UNUSED(replyText) }

    void LookupReply(const QString &text) override;
    void FormActivate() override;
    void FormClose() override;

private:
    LookupTexts texts_;
    MemberRecord member_;
};

}  // namespace tovan
