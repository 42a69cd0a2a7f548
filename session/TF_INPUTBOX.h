#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

// The masked input box of the settings, refund and invoicing passwords.
class TF_INPUTBOX : public QDialog {
    Q_OBJECT
public:
    explicit TF_INPUTBOX(QWidget *parent = nullptr);

    // Empty unless "确认" (or Enter) closed the box.
    const QString &Result() const { return result_; }

    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString result_;
};

namespace tovan {

inline const QString kDefaultInputPrompt = QStringLiteral("请输入管理员密码：");

// Told whenever the input box is on screen (tests type into it and close it).
using InputBoxObserver = std::function<void(TF_INPUTBOX &)>;
void SetInputBoxObserver(InputBoxObserver observer);

// The one input box of the run, created at start and reused.
TF_INPUTBOX &InputBoxWindow();

// Shows the box with the prompt as its caption and returns what was confirmed (empty otherwise).
QString InputBox(const QString &prompt = kDefaultInputPrompt);

}  // namespace tovan
