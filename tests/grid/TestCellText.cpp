// Fitting a cell's text into its rectangle, measured with a real font.
#include <QFont>
#include <QFontMetrics>
#include <QTest>

#include "grid/CellText.h"

using tovan::CellTextLines;

// Checks how CellTextLines turns a text, a pixel width and a height into lines, with word wrap and
// end ellipsis tried alone, together and both off. Widths come from the same metrics that are
// passed in, so the tests do not depend on one particular font.
class TestCellText : public QObject {
    Q_OBJECT

    QFontMetrics metrics{QFont()};

private slots:
    void endEllipsisCutsTheTextToFit() {
        const QString text = QStringLiteral("a rather long cell text & more");
        const int width = metrics.horizontalAdvance(text) / 2;
        const QStringList lines = CellTextLines(text, metrics, width, 100, {false, true});
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].endsWith(QStringLiteral("...")), qPrintable(lines[0]));
        QVERIFY(metrics.horizontalAdvance(lines[0]) <= width);
        // Text that fits comes back unchanged, "&" included: it is plain text here, not a shortcut
        // mark.
        QCOMPARE(CellTextLines(text, metrics, 10000, 100, {false, true}), QStringList{text});
        QCOMPARE(CellTextLines(text, metrics, 10, 100, {false, false}), QStringList{text});  // clipped, not cut
    }

    void wordWrapBreaksAtWordsAndBetweenChineseCharacters() {
        const QString words = QStringLiteral("alpha beta gamma");
        // One spare pixel lets "alpha beta" fit but not "gamma"; the space at the break belongs to
        // neither line.
        const int width = metrics.horizontalAdvance(QStringLiteral("alpha beta")) + 1;
        QCOMPARE(CellTextLines(words, metrics, width, 100, {true, false}),
                 (QStringList{QStringLiteral("alpha beta"), QStringLiteral("gamma")}));
        const QString chinese = QStringLiteral("交易时间交易时间");
        const int half = metrics.horizontalAdvance(QStringLiteral("交易时间")) + 1;
        QCOMPARE(CellTextLines(chinese, metrics, half, 100, {true, false}),
                 (QStringList{QStringLiteral("交易时间"), QStringLiteral("交易时间")}));
    }

    void wrappedTextThatOverflowsEndsInAnEllipsisOnTheLastLineThatFits() {
        const QString words = QStringLiteral("alpha beta gamma delta");
        const int width = metrics.horizontalAdvance(QStringLiteral("alpha")) + 1;
        // Height for two lines, although no two of these words fit side by side, so text is left
        // over.
        const QStringList lines = CellTextLines(words, metrics, width, metrics.lineSpacing() * 2, {true, true});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("alpha"));
        QVERIFY2(lines[1].endsWith(QStringLiteral("...")), qPrintable(lines[1]));
    }

    void tabsAreExpanded() {
        // The tab becomes eight spaces; padding to the next multiple of eight would give seven
        // after "a".
        QCOMPARE(CellTextLines(QStringLiteral("a\tb"), metrics, 1000, 100, {false, false}),
                 QStringList{QStringLiteral("a        b")});
    }
};

// Creates the QApplication before the test object, whose font metrics need one.
QTEST_MAIN(TestCellText)
#include "TestCellText.moc"
