// The benefit voucher through CUPS: it goes to the system's default printer (TovanPDF2, PRINTER in
// this test's environment) even though the settings name the receipt printer TovanPDF.
#include "cashier/TF_MAIN.h"
#include "members/Tf_YHDHHX.h"
#include "tests/support/TillFixture.h"

#include <QPrinterInfo>
#include <QProcess>
#include <QTest>

using namespace tovan;
using tovan::testing::TillFixture;

namespace {

const QString kReceiptQueue = QStringLiteral("TovanPDF");
const QString kDefaultQueue = QStringLiteral("TovanPDF2");

// The jobs a queue has finished, as the printing system lists them.
int finishedJobs(const QString &queue) {
    QProcess lpstat;
    // The option -W completed lists the finished jobs, one line per job, so the number of newlines
    // is the number of jobs.
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue});
    lpstat.waitForFinished(10000);
    return static_cast<int>(lpstat.readAllStandardOutput().count('\n'));
}

}  // namespace

// One voucher is redeemed from start to end with two real CUPS queues behind it. Each queue's job
// count is taken before the window opens and compared afterwards.
class TestBenefitVoucherPrinter : public QObject {
    Q_OBJECT

    TillFixture fixture;

private slots:
    void voucherGoesToTheDefaultPrinter() {
        // Both queues are needed, one to receive the job and one to show that it received none.
        // The skip leaves before the fixture starts.
        for (const QString &queue : {kReceiptQueue, kDefaultQueue})
            if (QPrinterInfo::printerInfo(queue).isNull())
                QSKIP("the CUPS queues TovanPDF and TovanPDF2 are not installed; scripts/start-services.sh sets them up");
        QCOMPARE(fixture.Start(), QString());
        Settings().PrinterName = kReceiptQueue;
        Settings().VipCardBase = QString::fromStdString(fixture.Service().BaseUrl()) + QStringLiteral("/wxvipcard/");
        Session().printmod = QStringLiteral("1");
        const std::unique_ptr<TF_MAIN> main = fixture.OpenMainWindow();
        // The queues keep jobs of earlier runs, so only the difference counts: with 7 finished
        // vouchers before, 8 are expected after.
        const int receipts = finishedJobs(kReceiptQueue), vouchers = finishedJobs(kDefaultQueue);
        Tf_YHDHHX w(*main);
        w.Open();
        w.Edit_CODE->setText(QStringLiteral("QY20261218001"));
        w.spd_CXClick();
        QVERIFY(QTest::qWaitFor([&w] { return !w.Busy(); }, 15000));
        // This click sends the second exchange, so the query of spd_CXClick must have ended first.
        w.btn_closeClick();
        QVERIFY(QTest::qWaitFor([&w] { return !w.Busy(); }, 15000));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("顾客权益核销完成！！")});
        // The job finishes in the print system some time after the window is done, hence the
        // polling.
        QVERIFY(QTest::qWaitFor([&] { return finishedJobs(kDefaultQueue) == vouchers + 1; }, 60000));
        QCOMPARE(finishedJobs(kReceiptQueue), receipts);
    }
};

QTEST_MAIN(TestBenefitVoucherPrinter)
#include "TestBenefitVoucherPrinter.moc"
