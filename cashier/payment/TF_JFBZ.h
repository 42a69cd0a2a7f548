#pragma once
// The points remark dialog: asks for the remark of a points payment. Its result is the
// remark, empty when the cashier cancelled; the memo keeps the last text between uses.
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

class TF_JFBZ : public QDialog {
    Q_OBJECT
public:
    explicit TF_JFBZ(QWidget *parent = nullptr);

    // Shows the dialog modally for the order amount and gives the remark.
    QString Remark(const QString &amount);

    QLabel *Lab_JE;
    QPlainTextEdit *FPBZ_MEMO;
    QToolButton *SpeedButton1;
    QToolButton *spd_2;

public slots:
    void SpeedButton1Click();
    void spd_2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString result_;
};
