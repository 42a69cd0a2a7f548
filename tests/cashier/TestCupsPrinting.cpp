// Real print jobs through CUPS to the PDF queue "TovanPDF" (cups-pdf), which is also the
// default printer of this test (PRINTER in its environment).
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "cashier/printing/PrintLayouts.h"
#include "tests/cashier/PrintTestSupport.h"

using namespace tovan;

namespace {

const QString kQueue = QStringLiteral("TovanPDF");

// cups-pdf writes into the printing user's ~/PDF, or into its spool folder for jobs it
// cannot map to a user.
QStringList outputFolders() {
    return {QDir::homePath() + QStringLiteral("/PDF"), QStringLiteral("/var/spool/cups-pdf/ANONYMOUS")};
}

// The PDF that cups-pdf made for the job titled `title`, waiting for the queue to finish it.
QString arrivedPdf(const QString &title) {
    QString found;
    const bool arrived = QTest::qWaitFor(
        [&] {
            for (const QString &folder : outputFolders()) {
                QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files);
                while (it.hasNext()) {
                    const QString path = it.next();
                    // cups-pdf may still be writing it; a whole PDF has a readable page size.
                    if (QFileInfo(path).fileName().contains(title) && !tovan::test::PdfPageSize(path).isEmpty()) {
                        found = path;
                        return true;
                    }
                }
            }
            return false;
        },
        60000);
    return arrived ? found : QString();
}

}  // namespace

class TestCupsPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QPrinterInfo::printerInfo(kQueue).isNull())
            QSKIP("the CUPS queue TovanPDF is not installed; scripts/start-services.sh sets it up");
    }

    void receiptArrivesOnThePrinterChosenByName_data() {
        QTest::addColumn<QString>("printerName");
        QTest::addColumn<QString>("layout");
        QTest::newRow("named queue, 80 mm payment") << kQueue << QString();
        QTest::newRow("not installed: default printer, 58 mm payment") << QStringLiteral("没有这台打印机")
                                                                         << QStringLiteral("1");
        QTest::newRow("empty name: default printer, 80 mm payment") << QString() << QString();
    }
    void receiptArrivesOnThePrinterChosenByName() {
        QFETCH(QString, printerName);
        QFETCH(QString, layout);
        QCOMPARE(ChoosePrinter(printerName).printerName(), kQueue);
        PrintLayouts layouts(PrintSettings{layout, printerName, QStringLiteral("0"), 0}, PrintLayoutHooks{});
        layouts.SetHeader(QStringLiteral("桐湾咖啡(南山店)"), QStringLiteral("cashier01"));
        PaymentReceiptValues values;
        values.tradeTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        values.merchantOrderNumber = QStringLiteral("1001W20261218094159A3F");
        values.paymentWay = QStringLiteral("微信");
        values.orderAmount = values.merchantReceived = values.paidValue = QStringLiteral("12.5");
        layouts.FillPaymentReceipt(values);
        const QString title = QStringLiteral("tovan_receipt_%1_%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QDateTime::currentMSecsSinceEpoch());
        Report &receipt = layouts.PaymentReceipt();
        QCOMPARE(layouts.Print(receipt, title), QString());
        const QString pdf = arrivedPdf(title);
        QVERIFY2(!pdf.isEmpty(), qPrintable(title + QStringLiteral(" did not arrive in ") + outputFolders().join(", ")));
        QVERIFY2(tovan::test::SamePageSize(tovan::test::PdfPageSize(pdf), receipt.page.widthMm, receipt.page.heightMm),
                 qPrintable(tovan::test::PdfPageSize(pdf)));
        QFile::remove(pdf);
    }
};

QTEST_MAIN(TestCupsPrinting)
#include "TestCupsPrinting.moc"
