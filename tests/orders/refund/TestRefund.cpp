#include <QTest>
class TestRefund : public QObject { Q_OBJECT };
QTEST_MAIN(TestRefund)
#include "TestRefund.moc"
