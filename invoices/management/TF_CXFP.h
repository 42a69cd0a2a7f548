#pragma once
// The invoice viewer: a PDF of the invoice service shown in the window, or a web address opened
// in the system browser while the window stands by with its 关闭 button.
#include <QBuffer>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QToolButton>
#include <QUrl>

class QPdfDocument;
class QPdfView;

namespace tovan::invoices {

class TF_CXFP : public QDialog {
    Q_OBJECT
public:
    explicit TF_CXFP(QWidget *parent = nullptr);

    // Fetches the PDF at the address into the document control and shows the viewer modally.
    // False (having said why) when the PDF could not be fetched or read.
    bool OpenPdf(const QString &url);
    // Shows the viewer modally with the address in its web part; the address opens in the system
    // browser once the viewer is on screen (not again on every activation: each would be a new tab).
    void OpenWeb(const QString &url);

    QPdfView *PdfView() const { return pdfView_; }
    QPdfDocument *Document() const { return document_; }
    // The web part: the address that is open in the browser.
    QLabel *WebBrowser1;
    QToolButton *btn_close;

public slots:
    void btn_closeClick();
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPdfView *pdfView_;
    QPdfDocument *document_;
    QBuffer pdfBytes_;
    QUrl webUrl_;
};

}  // namespace tovan::invoices
