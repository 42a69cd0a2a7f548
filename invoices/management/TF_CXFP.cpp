/*
 * One modal window serves two kinds of content: a fetched PDF drawn by pdfView_, or a label naming
 * an address that the system browser opens. OpenPdf and OpenWeb each hide the other's part and
 * then call exec(), which leads through showEvent to FormShow. FormShow goes by webUrl_ alone, so
 * that member must be settled before exec().
 */
#include "invoices/management/TF_CXFP.h"

#include <QDesktopServices>
#include <QShowEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

#include "cashier/Controls.h"
#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"

namespace tovan::invoices {

// CustomizeWindowHint with just the title hint leaves the usual frame buttons out, which makes
// btn_close the visible way to end the dialog.
TF_CXFP::TF_CXFP(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("TF_CXFP"));
    setWindowTitle(QStringLiteral("查看发票详情"));
    setModal(true);
    resize(820, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    document_ = new QPdfDocument(this);
    pdfView_ = new QPdfView(this);
    pdfView_->setObjectName(QStringLiteral("PdfView"));
    pdfView_->setDocument(document_);
    pdfView_->setZoomMode(QPdfView::ZoomMode::FitInView);
    WebBrowser1 = new QLabel(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAlignment(Qt::AlignCenter);
    WebBrowser1->setWordWrap(true);
    WebBrowser1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(pdfView_, 1);
    layout->addWidget(WebBrowser1, 1);
    QWidget *bar = Panel(this, QStringLiteral("Panel1"), QRect());
    bar->setFixedHeight(52);
    bar->setStyleSheet(QStringLiteral("background:#dfe7f0;"));
    btn_close = FlatButton(bar, QStringLiteral("btn_close"), QStringLiteral("关闭"));
    btn_close->setStyleSheet(QStringLiteral("font-size:18px;background:#ffffff;border:1px solid #b8c4d2;"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addStretch(1);
    barLayout->addWidget(btn_close);
    btn_close->setFixedSize(120, 40);
    layout->addWidget(bar);
    connect(btn_close, &QToolButton::clicked, this, &TF_CXFP::btn_closeClick);
}

bool TF_CXFP::OpenPdf(const QString &url) {
    // An address left by an earlier OpenWeb would otherwise open in the browser again when the PDF
    // is shown; an empty QUrl is not valid, so FormShow does nothing.
    webUrl_.clear();
    WebBrowser1->hide();
    pdfView_->show();
    // The document reads from the buffer, so it is closed first. The buffer has to be closed too,
    // because QBuffer ignores setData while it is open.
    document_->close();
    pdfBytes_.close();
    const ExchangeResult result = BlockingExchange().Send(ExchangeRequest::Get(url));
    if (!result.ok) {
        ShowNotice(DownloadFailureNotice(result.error));
        return false;
    }
    pdfBytes_.setData(result.body);
    pdfBytes_.open(QIODevice::ReadOnly);
    // The document goes on reading from the device after loading, which is why the buffer is a
    // member and not a local.
    document_->load(&pdfBytes_);
    if (document_->status() != QPdfDocument::Status::Ready) {
        ShowNotice(Notice{QStringLiteral("发票文件无法打开")});
        return false;
    }
    // Blocks until the viewer is closed, so true reaches the caller after the user has finished;
    // both failures return before the window appears.
    exec();
    return true;
}

void TF_CXFP::OpenWeb(const QString &url) {
    document_->close();
    pdfView_->hide();
    WebBrowser1->show();
    webUrl_ = QUrl(url);
    WebBrowser1->setText(QStringLiteral("已在浏览器中打开:\n") + url);
    exec();
}

void TF_CXFP::FormShow() {
    if (webUrl_.isValid()) QDesktopServices::openUrl(webUrl_);
}

void TF_CXFP::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_CXFP::btn_closeClick() { close(); }

}  // namespace tovan::invoices
