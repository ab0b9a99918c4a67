// Big workbooks in the import form and on the wizard's first page, read through the real reader
// on a thread of their own: the first rows show while the rest is read, then the row count; a
// busy cursor and Cancel meanwhile; Import and Next wait for the whole workbook.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "database/DataOperator.h"
#include "engine/Config.h"
#include "support/UiTestSupport.h"
#include "ui/common/FileNameEdit.h"
#include "ui/database/UiDatabase.h"
#include "ui/import/ImportFixtures.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/SetTableDlg.h"
#include "ui/import/WorkbookLoader.h"
#include "ui/import/XlsLoadForm.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

constexpr int kDataRows = 150000;

// Processes events until `done` holds; false after 60 s.
template <typename T>
bool WaitFor(T done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace

class BigWorkbookTest : public QObject {
    Q_OBJECT

    TDataOperator FData;
    QTemporaryDir FFolder;
    QString FBook;

private slots:
    void initTestCase() {
        FBook = FFolder.filePath(QStringLiteral("big.xlsx"));
        WriteWorkbook(FBook, NumberedRows({"ID", "NAME", "CODE"}, kDataRows));
        TWorkbookLoader::SetBackgroundBytes(1);  // every workbook here counts as big
    }

    // The glance first (first rows, no count yet, busy cursor, Cancel shown), then the count;
    // choosing another sheet is read the same way.
    void formShowsTheFirstRowsThenTheCount() {
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        form.show();
        Find<QLineEdit>(&form, "edtFilenameEdit")->setText(FBook);
        QVERIFY(form.IsReadingWorkbook());
        auto* rows = Find<QLabel>(&form, "lblRows");
        QVERIFY(WaitFor([&] { return !rows->text().isEmpty(); }));
        QCOMPARE(rows->text(), QStringLiteral("Counting rows…"));
        QVERIFY(Find<QPushButton>(&form, "btnCancelOpen")->isVisible());
        QCOMPARE(form.cursor().shape(), Qt::BusyCursor);
        QCOMPARE(Items(Find<QComboBox>(&form, "cbbSheet")), (QStringList{"All", "Data"}));
        auto* sheetGrid = Find<QTableWidget>(&form, "SheetGrid");
        QVERIFY(sheetGrid->rowCount() > 0);
        QCOMPARE(sheetGrid->item(0, 1)->text(), QStringLiteral("r1c2"));
        QCOMPARE(form.SelectedColumns().size(), std::size_t{3});

        QVERIFY(WaitFor([&] { return !form.IsReadingWorkbook(); }));
        QCOMPARE(rows->text(), QString::number(kDataRows + 1) + QStringLiteral(" Rows"));
        QVERIFY(!Find<QPushButton>(&form, "btnCancelOpen")->isVisible());
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(form.OpenWorkbook(), FBook);

        Find<QComboBox>(&form, "cbbSheet")->setCurrentIndex(0);  // All
        QVERIFY(form.IsReadingWorkbook());
        QVERIFY(WaitFor([&] { return !form.IsReadingWorkbook(); }));
        QCOMPARE(rows->text(), QString::number(kDataRows + 1) + QStringLiteral(" Rows"));
        QVERIFY(messages.Messages.empty());
    }

    // Cancel drops the workbook: nothing arrives afterwards, and the file can be chosen again.
    void cancelDropsTheWorkbook() {
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        form.show();
        Find<QLineEdit>(&form, "edtFilenameEdit")->setText(FBook);
        auto* rows = Find<QLabel>(&form, "lblRows");
        QVERIFY(WaitFor([&] { return !rows->text().isEmpty(); }));
        Find<QPushButton>(&form, "btnCancelOpen")->click();
        QVERIFY(!form.IsReadingWorkbook());
        QTest::qWait(300);
        QCOMPARE(Find<QComboBox>(&form, "cbbSheet")->count(), 0);
        QCOMPARE(Find<QTableWidget>(&form, "SheetGrid")->rowCount(), 0);
        QVERIFY(rows->text().isEmpty());
        QVERIFY(form.OpenWorkbook().isEmpty());
        QVERIFY(!Find<QPushButton>(&form, "btnCancelOpen")->isVisible());
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(messages.Messages.empty());

        Find<QLineEdit>(&form, "edtFilenameEdit")->setText(QString());
        Find<QLineEdit>(&form, "edtFilenameEdit")->setText(FBook);
        QVERIFY(WaitFor([&] { return !form.IsReadingWorkbook(); }));
        QCOMPARE(rows->text(), QString::number(kDataRows + 1) + QStringLiteral(" Rows"));
    }

    // Import pressed while the workbook is read runs once it is, over every row.
    void importWaitsForTheWholeWorkbook() {
        TUiDatabase database(FData);
        database.Exec("create table Big (ID Text(20), NAME Text(20), CODE Text(20))");
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        form.LoadTableList();
        form.show();
        Find<QLineEdit>(&form, "edtFilenameEdit")->setText(FBook);
        QVERIFY(WaitFor([&] { return !Find<QLabel>(&form, "lblRows")->text().isEmpty(); }));
        Find<QComboBox>(&form, "cbbTable")->setEditText(QStringLiteral("Big"));
        QVERIFY(form.IsReadingWorkbook());
        Find<QPushButton>(&form, "btnImport")->click();
        QCOMPARE(form.LastOutcome(), TImportOutcome::NotRun);
        QVERIFY(WaitFor([&] { return form.LastOutcome() != TImportOutcome::NotRun; }));
        QCOMPARE(form.LastOutcome(), TImportOutcome::Complete);
        QCOMPARE(database.Rows("select count(*) from Big"), QStringList{QString::number(kDataRows)});
        QCOMPARE(database.Rows("select NAME from Big where ID = 'r150000c1'"),
                 QStringList{QStringLiteral("r150000c2")});
        QVERIFY(messages.Messages.empty());
    }

    // The wizard's first page: the glance, then Next pressed meanwhile goes on once it is read.
    void wizardPageOneWaitsForTheWholeWorkbook() {
        TUiDatabase database(FData);
        TConfig dialect(FData);
        TCapturedMessages messages;
        TImportWizard wizard(dialect);
        wizard.Start();
        TOpenExcelDlg& page1 = wizard.Page1();
        page1.edtFilename->SetFileName(FBook);
        page1.edtFilenameChange();
        QVERIFY(page1.IsReadingWorkbook());
        QVERIFY(WaitFor([&] { return !page1.lblRows->text().isEmpty(); }));
        QCOMPARE(page1.lblRows->text(), QStringLiteral("Counting rows…"));
        QVERIFY(page1.btnCancelOpen->isVisible());
        QVERIFY(page1.SheetGrid->rowCount() > 0);
        page1.btnNext->click();
        QVERIFY(page1.isVisible());
        QVERIFY(WaitFor([&] { return wizard.Page2().isVisible(); }));
        QCOMPARE(page1.lblRows->text(), QString::number(kDataRows + 1) + QStringLiteral(" Rows"));
        QVERIFY(!page1.btnCancelOpen->isVisible());
        QVERIFY(messages.Messages.empty());
    }
};

TAVRIO_UI_TEST_MAIN(BigWorkbookTest)
#include "BigWorkbookTest.moc"
