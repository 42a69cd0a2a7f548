// The export procedure of the list pages and the folder picker, with real windows offscreen.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "session/utilities/GridExport.h"
#include "session/utilities/SelectFolder.h"
#include "grid/TExtStringGrid.h"
#include "tests/session/utilities/XlsxReader.h"

using namespace tovan;

class TestGridExport : public QObject {
    Q_OBJECT

    struct Message {
        QString text;
        int seconds;
    };

    QTemporaryDir folder;
    std::unique_ptr<TExtStringGrid> grid;
    // Has no parent, so it is a window of its own and its visibility depends on nothing but its
    // own show and hide.
    QLabel panel;
    QList<Message> questions;
    QList<Message> notices;
    QStringList offeredNames;

    // Prompts that answer the way the cashier would: choose `name`, answer `replace`.
    ExportPrompts Cashier(const QString &name, bool replace) {
        ExportPrompts prompts;
        // Name and answer are captured by value, because these functions run after Cashier has
        // returned. An empty name stands for a cancelled save dialog.
        prompts.chooseFile = [this, name](const QString &suggested) {
            offeredNames << suggested;
            return name;
        };
        prompts.ask = [this, replace](const QString &question, int seconds) {
            questions << Message{question, seconds};
            return replace;
        };
        prompts.notify = [this](const QString &text, int seconds) { notices << Message{text, seconds}; };
        return prompts;
    }

    QString InFolder(const QString &name) const { return folder.filePath(name); }

    // A failing QVERIFY leaves only the function it stands in, so this helper has to return void.
    // The failure is still recorded for the running test.
    static void WriteFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // An unreadable or missing file gives an empty array, which differs from the content the tests
    // write.
    static QByteArray ReadFile(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init() {
        QVERIFY(folder.isValid());
        // Removes files only. Subfolders stay, which does no harm because the tests list files
        // alone.
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files)) QFile::remove(InFolder(name));
        questions.clear();
        notices.clear();
        offeredNames.clear();
        // The flag is global, and the quitting test leaves it set; without this reset later
        // exports would stop as well.
        ExportCancelFlag() = false;
        grid = std::make_unique<TExtStringGrid>();
        grid->SetColCount(3);
        grid->SetRowCount(4);
        grid->Columns()[0].Title().SetCaption(QStringLiteral("序号"));
        // The bar separates two title levels. Both amount columns share the upper part, so the
        // sheet should get one merged cell above them.
        grid->Columns()[1].Title().SetCaption(QStringLiteral("金额|订单金额"));
        grid->Columns()[1].Title().SetFontColor(Qt::red);
        grid->Columns()[2].Title().SetCaption(QStringLiteral("金额|实收"));
        grid->Columns()[2].SetVisible(false);  // hidden columns are exported too
        // Row 0 holds the titles, so data starts at row 1. Row 3, for example, gets 2, 30.00 and
        // 29.50.
        for (int row = 1; row < 4; ++row) {
            grid->SetCells(0, row, QString::number(row - 1));
            grid->SetCells(1, row, QStringLiteral("%1.00").arg(row * 10));
            grid->SetCells(2, row, QStringLiteral("%1.50").arg(row * 10 - 1));
        }
        panel.hide();
    }

    // Calls the export itself, without the surrounding dialogs. It shows the panel and leaves it
    // open; closing it is up to RunGridExport, as the procedure test checks.
    void exportGridWritesTheGridAndShowsProgress() {
        const QString path = InFolder(QStringLiteral("list.xlsx"));
        const ExportOutcome outcome = ExportGrid(*grid, &panel, QStringLiteral("报表"), path);
        QCOMPARE(outcome.status, ExportStatus::Written);
        QVERIFY(panel.isVisible());
        // Four grid rows less the title row make three exported rows.
        QCOMPARE(panel.text(), QStringLiteral("正在导出数据：3/3"));
        const XlsxWorkbook book = ReadXlsx(path);
        QCOMPARE(book.sheetNames, QStringList{QStringLiteral("报表")});
        // The two title levels take two sheet rows: 序号 has one level and spans both, while 金额
        // spans its two columns.
        QCOMPARE(book.merges, (QStringList{QStringLiteral("A1:A2"), QStringLiteral("B1:C1")}));
        QCOMPARE(book.cells["B1"].value, QStringLiteral("金额"));
        // Qt::red written as opaque ARGB: FF for alpha, then FF0000.
        QCOMPARE(book.cells["B1"].style.fontColor, QStringLiteral("FFFF0000"));
        QCOMPARE(book.cells["C2"].value, QStringLiteral("实收"));
        // Two title rows come first, so grid row 3 lands in sheet row 5: 3 * 10 - 1 = 29, written
        // as 29.50. The column is hidden in the grid and exported all the same.
        QCOMPARE(book.cells["C5"].value, QStringLiteral("29.50"));
        // The @ format marks the cell as text, even though its content looks like a number.
        QCOMPARE(book.cells["A5"].style.numFmtCode, QStringLiteral("@"));
    }

    void procedure_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("exported");
        QTest::newRow("no extension gets .xlsx") << "报表" << "报表.xlsx" << false << false << true;
        QTest::newRow(".xls becomes .xlsx") << "list.xls" << "list.xlsx" << false << false << true;
        QTest::newRow(".XLS becomes .xlsx") << "报表.XLS" << "报表.xlsx" << false << false << true;
        QTest::newRow(".xls inside kept as chosen") << "list.xls.2026" << "list.xls.2026" << false << false << true;
        QTest::newRow(".XLSX kept as chosen") << "list.XLSX" << "list.XLSX" << false << false << true;
        QTest::newRow("existing file replaced on yes") << "old.xlsx" << "old.xlsx" << true << true << true;
        QTest::newRow("existing file kept on no") << "old.xlsx" << "old.xlsx" << true << false << false;
    }

    void procedure() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(bool, existing);
        QFETCH(bool, replace);
        QFETCH(bool, exported);
        const QString path = InFolder(written);
        // These bytes are no workbook, so it is easy to tell whether the file was replaced or left
        // alone.
        if (existing) WriteFile(path, "earlier");

        RunGridExport(*grid, &panel, Cashier(InFolder(chosen), replace));

        // The name offered in the save dialog is the list title without an extension.
        QCOMPARE(offeredNames, QStringList{QStringLiteral("报表")});
        // The replace question may come up only if the file is already there.
        QCOMPARE(questions.size(), existing ? 1 : 0);
        if (existing) {
            QCOMPARE(questions[0].text, QStringLiteral("该文件已经存在，要替换掉吗？"));
            QCOMPARE(questions[0].seconds, 4);
        }
        if (exported) {
            QVERIFY(ReadXlsx(path).read);
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices[0].text, QStringLiteral("导出完毕！！"));
            QCOMPARE(notices[0].seconds, 1);
        } else {
            QCOMPARE(ReadFile(path), QByteArray("earlier"));
            QVERIFY(notices.isEmpty());
        }
        // Panel and cursor must be restored on both paths, after an export as well as after a
        // declined one.
        QVERIFY(panel.isHidden());
        // Exactly one file may be left, so neither a temporary file nor a copy under another
        // extension stays behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
        QVERIFY(!QApplication::overrideCursor());
    }

    // The answer to the replace question is yes here, to show that it plays no part once no name
    // was chosen.
    void cancelledSaveDialogDoesNothing() {
        RunGridExport(*grid, &panel, Cashier(QString(), true));
        QVERIFY(notices.isEmpty());
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    void quittingDuringTheExportStopsItWithoutAFile() {
        // Set beforehand, because RunGridExport returns only when it is done and gives the test no
        // chance to step in. The closing notice is still expected.
        ExportCancelFlag() = true;
        RunGridExport(*grid, &panel, Cashier(InFolder(QStringLiteral("报表")), true));
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0].text, QStringLiteral("导出完毕！！"));
    }

    // A file that could not be written is not reported as exported.
    void aFailedExportSaysSoInsteadOfDone() {
        // The subfolder does not exist and the export does not create it, so the file cannot be
        // opened for writing.
        RunGridExport(*grid, &panel, Cashier(InFolder(QStringLiteral("missing/报表")), true));
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].text.startsWith(QStringLiteral("导出失败：")), qPrintable(notices[0].text));
        QCOMPARE(notices[0].seconds, 0);
        QVERIFY(panel.isHidden());
    }

    // Inspects the dialog without running it. Paths are compared in canonical form because the
    // temporary folder may be reached through a symbolic link.
    void folderDialogPreselectsAnExistingStartFolder() {
        const auto dialog = MakeFolderDialog(nullptr, QStringLiteral("请选择文件保存的路径"), folder.path());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("请选择文件保存的路径"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        const auto missing = MakeFolderDialog(nullptr, QStringLiteral("t"), InFolder(QStringLiteral("missing")));
        // The canonical path of a missing folder is empty, so this demands that the dialog falls
        // back to a folder that exists.
        QVERIFY(QDir(missing->directory()).canonicalPath() != QDir(InFolder(QStringLiteral("missing"))).canonicalPath());
    }

    void selectFolderReturnsTheChosenFolderOrFalse() {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("pdf")));
        const QString wanted = InFolder(QStringLiteral("pdf"));
        // SelectFolder blocks until its dialog closes. The timer is therefore started first and
        // fires inside the dialog's event loop, where the dialog is the active modal widget.
        QTimer::singleShot(0, this, [wanted] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->selectFile(wanted);
            static_cast<QDialog *>(dialog)->accept();  // public in QDialog
        });
        // The argument works both ways: it carries the start folder in and the chosen folder out.
        QString chosen = folder.path();
        QVERIFY(SelectFolder(nullptr, QStringLiteral("请选择文件保存的路径"), chosen));
        QCOMPARE(QDir(chosen).canonicalPath(), QDir(wanted).canonicalPath());

        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->reject();
        });
        // After a rejected dialog the caller's path must be just what it was before.
        QString unchanged = folder.path();
        QVERIFY(!SelectFolder(nullptr, QStringLiteral("请选择文件保存的路径"), unchanged));
        QCOMPARE(unchanged, folder.path());
    }
};

QTEST_MAIN(TestGridExport)
#include "TestGridExport.moc"
