// The import wizard: the pages' checks as plain functions, then the four pages driven by their
// buttons over a copy of examples/demo.xls and a logged-on database, and the end-to-end run
// compared with tavrio-cli run of the session the wizard saved.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>

#include "database/UiDatabase.h"
#include "engine/Config.h"
#include "engine/ExcelLoadConfig.h"
#include "platform/UiServices.h"
#include "support/Drops.h"
#include "support/ProgramRun.h"
#include "support/UiTestSupport.h"
#include "ui/common/FileNameEdit.h"
#include "ui/import/FieldMapModel.h"
#include "ui/import/ImportFixtures.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/OutputDlg.h"
#include "ui/import/PreviewDlg.h"
#include "ui/import/RejectsLink.h"
#include "ui/import/SelectColumnsDlg.h"
#include "ui/import/SetTableDlg.h"

using namespace tavrio;
using uitest::Cli;
using uitest::HeaderTexts;
using uitest::Items;
using uitest::TCapturedMessages;

namespace {

const char kCreatePeople[] =
    "create table [People] ([ID] Long not null CONSTRAINT pk_People PRIMARY KEY, "
    "[Full Name] Text(50), [Born] DateTime, [Salary] Currency, [Active] YesNo, [Code] Text(10))";

QStringList CellTexts(const QTableView& grid, int column) {
    QStringList texts;
    const QAbstractItemModel& model = *grid.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, column).data().toString();
    }
    return texts;
}

// Calls `then` once, from the first row's message processing of a run.
class TDuringRun : public TMessagePump {
public:
    explicit TDuringRun(std::function<void()> then) : FThen(std::move(then)) {
        SetMessagePumpService(this);
    }
    ~TDuringRun() override { InstallQtServices(); }
    void ProcessMessages() override {
        if (FThen) {
            std::exchange(FThen, nullptr)();
        }
    }

private:
    std::function<void()> FThen;
};

}  // namespace

class TWizardTest : public QObject {
    Q_OBJECT

    // The test's data operator: the database and the dialect work on it.
    TDataOperator FData;
    std::unique_ptr<uitest::TUiDatabase> FDatabase;
    std::unique_ptr<TConfig> FDialect;
    std::unique_ptr<TImportWizard> FWizard;

    // A wizard on page 1 with a copy of examples/demo.xls open, in the database's folder: a run
    // whose rows fail writes its reject workbook beside the workbook.
    TImportWizard& OpenDemo() {
        const QString workbook = FDatabase->Path("demo.xls");
        if (!QFile::exists(workbook)) {
            QFile::copy(uitest::SourceFile("examples/demo.xls"), workbook);
        }
        FWizard = std::make_unique<TImportWizard>(*FDialect);
        FWizard->Start();
        TOpenExcelDlg& page1 = FWizard->Page1();
        page1.edtFilename->SetFileName(workbook);
        page1.edtFilenameChange();
        return *FWizard;
    }

    // On to page 3 with the People table mapped by position.
    TImportWizard& DemoOnPage3() {
        TImportWizard& wizard = OpenDemo();
        wizard.Page1().btnNext->click();
        wizard.Page2().cbbTable->setCurrentText(QStringLiteral("People"));
        wizard.Page2().btnNext->click();
        return wizard;
    }

private slots:
    void initTestCase() { FDialect = std::make_unique<TConfig>(FData); }

    void init() {
        FDatabase = std::make_unique<uitest::TUiDatabase>(FData, "wizard.mdb");
        FDatabase->Exec(kCreatePeople);
    }

    void cleanup() {
        FWizard.reset();
        FDatabase.reset();
    }

    // Fewer fields than columns, with a header: by the upper-cased column name, the field's
    // letter case aside; without a header nothing is mapped.
    void mapByNameOnPageTwo_data() {
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("header") << true << QStringList{"ID", "", "", "", "", "CODE"};
        QTest::newRow("no header") << false << QStringList(6, QString());
    }
    void mapByNameOnPageTwo() {
        QFETCH(bool, header);
        QFETCH(QStringList, fields);
        FDatabase->Exec("create table [ByName] ([code] Text(10), [Id] Long)");
        TImportWizard& wizard = OpenDemo();
        if (wizard.Page1().chkHeader->isChecked() != header) {
            wizard.Page1().chkHeader->click();
        }
        wizard.Page1().btnNext->click();
        wizard.Page2().cbbTable->setCurrentText(QStringLiteral("ByName"));
        const QTableView& grid = *wizard.Page2().FieldGrid;
        QCOMPARE(CellTexts(grid, TFieldMapModel::colField), fields);
        const QStringList nullIfs = CellTexts(grid, TFieldMapModel::colNullIf);
        for (int row = 0; row < fields.size(); ++row) {
            QCOMPARE(nullIfs[row], fields[row].isEmpty() ? QString() : QStringLiteral("NULL"));
        }
        if (header) {
            QCOMPARE(CellTexts(grid, TFieldMapModel::colType).at(0), QStringLiteral("3"));
        }
    }

    // Page 1 lists the sheets without "All", takes the first, guesses the header.
    void pageOneOpensTheWorkbook() {
        TImportWizard& wizard = OpenDemo();
        TOpenExcelDlg& page1 = wizard.Page1();
        QCOMPARE(Items(page1.cbbSheet), QStringList({"People", "Notes"}));
        QCOMPARE(page1.cbbSheet->currentText(), QStringLiteral("People"));
        QCOMPARE(page1.lblRows->text(), QStringLiteral("6 Rows"));
        QVERIFY(page1.chkHeader->isChecked());
        QCOMPARE(HeaderTexts(page1.SheetGrid).first(), QStringLiteral("ID"));
        QCOMPARE(page1.SheetGrid->rowCount(), 5);
        QCOMPARE(wizard.Session().Sheet, std::string("People"));
        QCOMPARE(wizard.Session().Columns.size(), std::size_t(6));
    }

    // A workbook dropped on page 1 is taken as if chosen there; other files are not taken.
    void aWorkbookDroppedOnPageOneIsTaken() {
        TImportWizard& wizard = OpenDemo();
        TOpenExcelDlg& page1 = wizard.Page1();
        const QString book = FDatabase->Path("dropped.xlsx");
        uitest::WriteWorkbook(book, {{"name", "qty"}, {"Pen", "2"}, {"Ink", "3"}});
        QVERIFY(!uitest::DropFiles(page1, {FDatabase->Path("wizard.mdb")}));
        QVERIFY(!uitest::DropFiles(page1, {book, book}));
        QVERIFY(uitest::DropFiles(page1, {book}));
        QTRY_COMPARE(page1.lblRows->text(), QStringLiteral("3 Rows"));
        QCOMPARE(page1.edtFilename->FileName(), book);
    }

    void nextOnPageOneChecksTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "select data file";
        QTest::newRow("no such file") << "/nowhere/book.xls"
                                      << "Can not open file /nowhere/book.xls";
    }
    void nextOnPageOneChecksTheFile() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        TCapturedMessages messages;
        TImportWizard& wizard = OpenDemo();  // a workbook was open before
        wizard.Page1().edtFilename->SetFileName(name);
        wizard.Page1().btnNext->click();
        QCOMPARE(messages.Messages, std::vector<std::string>{ToUtf8(message)});
        QVERIFY(wizard.Page1().isVisible());
        QVERIFY(!wizard.Page2().isVisible());
    }

    // Equal counts map by position; page 3's headings are the mapped names.
    void mapByPositionAndPreview() {
        TImportWizard& wizard = DemoOnPage3();
        const QStringList fields{"ID", "Full Name", "Born", "Salary", "Active", "Code"};
        QCOMPARE(CellTexts(*wizard.Page2().FieldGrid, TFieldMapModel::colField), fields);
        QCOMPARE(CellTexts(*wizard.Page2().FieldGrid, TFieldMapModel::colNullIf),
                 QStringList(6, QStringLiteral("NULL")));
        QVERIFY(wizard.Page3().isVisible());
        QVERIFY(!wizard.Page2().isVisible());
        QCOMPARE(HeaderTexts(wizard.Page3().PreviewGrid), fields);
        QCOMPARE(wizard.Page3().PreviewGrid->rowCount(), 5);
        QCOMPARE(wizard.Page3().PreviewGrid->item(0, 1)->text(), QStringLiteral("Ann Lee"));
        QCOMPARE(wizard.Page3().cbbUpdateKey->count(), 6);
    }

    // Back to page 1, column 2 deselected, Next: one row fewer, the others keep their fields.
    void deselectingAColumnKeepsTheOtherRows() {
        TImportWizard& wizard = DemoOnPage3();
        wizard.Page3().btnBack->click();
        wizard.Page2().btnBack->click();
        QVERIFY(wizard.Page1().isVisible());
        uitest::TModalAnswers answers;
        answers.Handlers[QStringLiteral("SelectColumnsDlg")] = [](QDialog& dialog) {
            auto& chooser = static_cast<TSelectColumnsDlg&>(dialog);
            chooser.SetChecked(1, false);
            chooser.OKBtnClick();
            return static_cast<int>(QDialog::Accepted);
        };
        wizard.Page1().btnSelectColumn->click();
        QCOMPARE(wizard.Session().Columns, (std::vector<std::int32_t>{1, 3, 4, 5, 6}));
        QCOMPARE(wizard.Page1().SheetGrid->columnCount(), 5);
        wizard.Page1().btnNext->click();
        const QTableView& grid = *wizard.Page2().FieldGrid;
        QCOMPARE(CellTexts(grid, TFieldMapModel::colExcel),
                 QStringList({"ID", "Born", "Salary", "Active", "Code"}));
        QCOMPARE(CellTexts(grid, TFieldMapModel::colField),
                 QStringList({"ID", "Full Name", "Born", "Salary", "Active"}));
    }

    void pageTwoChecksTheMapping() {
        TCapturedMessages messages;
        TImportWizard& wizard = OpenDemo();
        wizard.Page1().btnNext->click();
        wizard.Page2().btnNext->click();
        FDatabase->Exec("create table [Two] ([A] Long, [B] Text(10))");
        wizard.Page2().cbbTable->clear();
        wizard.Page2().cbbTable->addItem(QStringLiteral("Two"));
        wizard.Page2().cbbTable->setCurrentText(QStringLiteral("Two"));
        wizard.Page2().btnNext->click();
        // Header names match none of A and B: nothing mapped, row 1 is named.
        QCOMPARE(messages.Messages,
                 (std::vector<std::string>{"select table name", "please config field #1"}));
        QVERIFY(wizard.Page2().isVisible());
        QCOMPARE(wizard.Page2().FieldGrid->currentIndex().row(), 0);
    }

    // The four pages have one size, the page after keeps where the page before was.
    void thePagesKeepOneSize() {
        TImportWizard& wizard = DemoOnPage3();
        const QSize size = wizard.Page1().size();
        for (QDialog* page : std::initializer_list<QDialog*>{&wizard.Page2(), &wizard.Page3(),
                                                             &wizard.Page4()}) {
            QCOMPARE(page->size(), size);
        }
        QCOMPARE(wizard.Page3().pos(), wizard.Page1().pos());
    }

    void cancelOnPageThreeClosesEveryPage() {
        TImportWizard& wizard = DemoOnPage3();
        QSignalSpy finished(&wizard, &TImportWizard::finished);
        wizard.Page3().btnCancel->click();
        QCOMPARE(finished.count(), 1);
        QVERIFY(wizard.Ended());
        for (QDialog* page : std::initializer_list<QDialog*>{&wizard.Page1(), &wizard.Page2(),
                                                             &wizard.Page3(), &wizard.Page4()}) {
            QVERIFY(!page->isVisible());
        }
    }

    void updateNeedsAKey() {
        TCapturedMessages messages;
        TImportWizard& wizard = DemoOnPage3();
        wizard.Page3().cbbLoadType->setCurrentText(QStringLiteral("Update"));
        QVERIFY(wizard.Page3().cbbUpdateKey->isVisible());
        wizard.Page3().cbbUpdateKey->setCurrentIndex(-1);
        wizard.Page3().btnImport->click();
        QCOMPARE(messages.Messages, std::vector<std::string>{"select update key"});
        QVERIFY(wizard.Page3().isVisible());
        QVERIFY(!wizard.Page4().isVisible());
    }

    // During a run only Stop is enabled; Stop ends it before the next row; after it Close is
    // enabled and Stop disabled.
    void stopAndCloseDuringAndAfterARun() {
        TImportWizard& wizard = DemoOnPage3();
        TOutputDlg& page4 = wizard.Page4();
        bool checked = false;
        const TDuringRun during([&] {
            QVERIFY(page4.isVisible());
            QVERIFY(page4.btnStop->isEnabled());
            QVERIFY(!page4.btnClose->isEnabled());
            QVERIFY(!page4.btnBack->isEnabled());
            QVERIFY(!page4.btnSaveConfig->isEnabled());
            QVERIFY(!wizard.Page3().isEnabled());
            QVERIFY(wizard.IsRunning());
            page4.close();  // the close box is refused during a run
            QVERIFY(page4.isVisible());
            page4.btnStop->click();
            QVERIFY(page4.btnClose->isEnabled());
            checked = true;
        });
        wizard.Page3().btnImport->click();
        QVERIFY(checked);
        QVERIFY(!page4.btnStop->isEnabled());
        QVERIFY(page4.btnClose->isEnabled());
        QVERIFY(page4.btnBack->isEnabled());
        QVERIFY(page4.memOutput->toPlainText().contains(QStringLiteral("Stopped")));
        QCOMPARE(FDatabase->Rows("select count(*) from [People]"), QStringList("1"));
        page4.btnClose->click();
        QVERIFY(wizard.Ended());
    }

    // An error that ends a run is written into the memo; the buttons return.
    void anErrorEndingTheRunIsInTheMemo() {
        TImportWizard& wizard = DemoOnPage3();
        FDatabase->Exec("drop table [People]");
        wizard.Page3().btnImport->click();
        TOutputDlg& page4 = wizard.Page4();
        QVERIFY(!page4.memOutput->toPlainText().isEmpty());
        QVERIFY(page4.lblNotify->text().contains(QStringLiteral("Error")) ||
                page4.memOutput->toPlainText().contains(QStringLiteral("People")));
        QVERIFY(page4.btnClose->isEnabled());
        QVERIFY(!page4.btnStop->isEnabled());
    }

    // Page 3's Check runs on page 4 and changes nothing; rows that would fail are linked to
    // under the log (the reject workbook beside the workbook, as no log file is named).
    void checkOnPageThree() {
        TImportWizard& wizard = DemoOnPage3();
        TOutputDlg& page4 = wizard.Page4();
        // Without a NULLIF for Salary, its "n/a" fails (row 4).
        wizard.Page3().btnCheck->click();
        QVERIFY(page4.isVisible());
        QVERIFY(page4.memOutput->toPlainText().contains(QStringLiteral("Check:")));
        QCOMPARE(FDatabase->Rows("select count(*) from [People]"), QStringList("0"));
        QVERIFY(page4.lblRejects->isVisibleTo(&page4));
        QCOMPARE(page4.lblRejects->text(), QStringLiteral("1 row would fail: open demo.rejects.xlsx"));
        QCOMPARE(page4.lblRejects->URL(), FDatabase->Path("demo.rejects.xlsx"));
        QVERIFY(QFile::exists(page4.lblRejects->URL()));

        page4.btnBack->click();
        wizard.Page3().btnImport->click();
        QCOMPARE(page4.lblRejects->text(), QStringLiteral("1 row failed: open demo.rejects.xlsx"));
        QCOMPARE(FDatabase->Rows("select count(*) from [People]"), QStringList("4"));
    }

    // Save Session: LoadType 0 and an empty UpdateKey after Append; LoadType 2 with the key
    // after Update.
    void saveSessionWritesTheLoadType() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("saved.xlf"));
        uitest::TFileAnswers files;
        TImportWizard& wizard = DemoOnPage3();
        wizard.Page3().btnImport->click();
        files.Answers << file;
        wizard.Page4().btnSaveConfig->click();
        QCOMPARE(files.Requests.at(0).DefaultExtension, QStringLiteral("xlf"));
        QCOMPARE(files.Requests.at(0).Filter, QStringLiteral("Xls Load File (*.xlf)|*.xlf"));
        QByteArray text = uitest::ReadAll(file);
        QVERIFY(text.contains("LoadType=0"));
        QVERIFY(text.contains("UpdateKey=\r\n"));

        const QString second = folder.filePath(QStringLiteral("update.xlf"));
        wizard.Page4().btnBack->click();
        wizard.Page3().cbbLoadType->setCurrentIndex(2);
        wizard.Page3().cbbUpdateKey->setCurrentText(QStringLiteral("ID"));
        wizard.Page3().btnImport->click();
        // No message but the failed row's ("n/a" in Salary) and where it was written.
        QStringList logged = wizard.Page4().memOutput->toPlainText().split(QLatin1Char('\n'));
        logged.removeIf([](const QString& line) { return line.contains("reject workbook"); });
        QCOMPARE(logged.join(QLatin1Char('\n')).count(QStringLiteral("row")), 0);
        files.Answers << second;
        wizard.Page4().btnSaveConfig->click();
        text = uitest::ReadAll(second);
        QVERIFY(text.contains("LoadType=2"));
        QVERIFY(text.contains("UpdateKey=ID"));
    }

    // examples/demo.xls through the wizard gives the rows tavrio-cli run gives with the
    // session the wizard saved.
    void endToEndEqualsTheCommandLineTool() {
        QTemporaryDir folder;
        const QString session = folder.filePath(QStringLiteral("demo.xlf"));
        uitest::TFileAnswers files;
        TImportWizard& wizard = OpenDemo();
        wizard.Page1().btnNext->click();
        wizard.Page2().cbbTable->setCurrentText(QStringLiteral("People"));
        // Salary "n/a" stands for NULL, as in examples/demo.xlf.
        QAbstractItemModel& mapping = *wizard.Page2().FieldGrid->model();
        mapping.setData(mapping.index(3, TFieldMapModel::colNullIf), QStringLiteral("n/a"));
        wizard.Page2().btnNext->click();
        wizard.Page3().btnImport->click();
        QCOMPARE(wizard.Page4().memOutput->toPlainText(), QString());
        files.Answers << session;
        wizard.Page4().btnSaveConfig->click();
        wizard.Page4().btnClose->click();
        const QStringList viaWizard = FDatabase->Rows("select * from [People] order by [ID]");
        QCOMPARE(viaWizard.size(), 5);

        const QString other = folder.filePath(QStringLiteral("cli.mdb"));
        QCOMPARE(Cli({"create", "--database", other}).ExitCode, 0);
        QCOMPARE(Cli({"query", "--database", other, QString::fromLatin1(kCreatePeople)}).ExitCode,
                 0);
        QCOMPARE(Cli({"run", "--database", other, "--session", session}).ExitCode, 0);
        const QString viaCli =
            Cli({"query", "--database", other, "select * from [People] order by [ID]"}).Out;
        const QString again =
            Cli({"query", "--database", FDatabase->File(), "select * from [People] order by [ID]"})
                .Out;
        QCOMPARE(again, viaCli);
    }
};

TAVRIO_UI_TEST_MAIN(TWizardTest)
#include "WizardTest.moc"
