// The import form over real workbooks and a real database in a temporary folder: the source
// side, the mapping, validation, runs with Stop and closing, sessions, bad input, and runs
// compared with what tavrio-cli writes for the same session.
#include <Qsci/qsciscintilla.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include "database/DataOperator.h"
#include "database/provider/Connection.h"
#include "engine/Config.h"
#include "support/Drops.h"
#include "support/ProgramRun.h"
#include "support/UiTestSupport.h"
#include "ui/common/Application.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/FileNameEdit.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/database/UiDatabase.h"
#include "ui/import/FieldMapModel.h"
#include "ui/import/ImportFixtures.h"
#include "ui/import/SaveSqlDlg.h"
#include "ui/import/SelectColumnsDlg.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/WindowClasses.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

// The People table most tests import into. The demo sessions' Fields list maps sheet columns to
// these six fields in this order, and a Field cell's editor offers them in the same order after an
// empty choice.
const char kPeopleTable[] =
    "create table People (ID Long, [Full Name] Text(255), Born DateTime, Salary Currency, "
    "Active YesNo, Code Text(255))";

// Setting the line edit's text is enough for the form to open the workbook, so tests need no file
// dialog. Text naming a file that does not exist leaves the open workbook and its sheet list as
// they were.
void ChooseFile(TXlsLoadForm& form, const QString& file) {
    Find<QLineEdit>(&form, "edtFilenameEdit")->setText(file);
}

// The mapping's Field column, one entry per mapped row in grid order, as a QStringList that
// compares with list literals. A row with no field gives an empty string.
QStringList FieldColumn(TXlsLoadForm& form) {
    QStringList fields;
    for (const TMappedField& row : form.MappedFields()) {
        fields.append(ToQString(row.Field));
    }
    return fields;
}

// The log memo split at newlines, so tests can check its first and last lines ("Start Load", "End
// Load"). An empty memo gives a list holding one empty string.
QStringList MemoLines(TXlsLoadForm& form) {
    return Find<QPlainTextEdit>(&form, "memOutput")->toPlainText().split(QLatin1Char('\n'));
}

// A session over a copy of demo.xls in the database's folder (where a run whose rows fail writes
// its reject workbook without a log file), with an absolute workbook path and the given load type.
QString WriteDemoSession(const TUiDatabase& database, const char* name, int loadType,
                         const QString& updateKey = {}) {
    // The workbook is copied only when missing, so every session a test writes points at the same
    // copy.
    const QString workbook = database.Path("demo.xls");
    if (!QFile::exists(workbook)) {
        QFile::copy(SourceFile("examples/demo.xls"), workbook);
    }
    const QString file = database.Path(name);
    QFile out(file);
    // Opening write-only truncates, so tests that reuse a name such as "s.xlf" get a fresh session
    // each time.
    out.open(QIODevice::WriteOnly);
    // An INI-style [Load] section with CRLF line ends. %1 takes the copy's absolute path and %2
    // the load type; the tests pass 0 for append, 1 for replace and 2 for update by key, and a
    // session holding LoadType=1 reads back as "Replace".
    QString text = QStringLiteral(
                       "[Load]\r\nDataFile=%1\r\nSheet=People\r\nHeader=-1\r\nSchema=\r\n"
                       "Table=People\r\nColumns=1|2|3|4|5|6\r\nFields=ID*3**NULL|Full Name*130**"
                       "NULL|Born*7**NULL|Salary*6**n/a|Active*11**NULL|Code*130**NULL\r\n"
                       "LoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\nLoadType=%2\r\n")
                       .arg(workbook)
                       .arg(loadType);
    // Only an update session gets an UpdateKey line; append and replace sessions carry none.
    if (!updateKey.isEmpty()) {
        text += QStringLiteral("UpdateKey=") + updateKey + QStringLiteral("\r\n");
    }
    // QFile's destructor flushes and closes the file on return, before any caller reads or runs
    // it.
    out.write(text.toUtf8());
    return file;
}

// tavrio-cli's exit code; its error output shown when it failed.
int RunCli(const QStringList& arguments) {
    const TProgramRun run = Cli(arguments);
    if (run.ExitCode != 0) {
        // The command line's error text is printed only on failure, so a failing comparison of
        // exit codes shows why it failed.
        qWarning("%s", qPrintable(run.Err));
    }
    return run.ExitCode;
}

QStringList People(const TUiDatabase& database) {
    // Ordering by ID lets the form's rows and the command line's rows be compared one by one,
    // whatever order they were written in.
    return database.Rows("select * from People order by ID");
}

}  // namespace

// A Qt Test class: each private slot is one test case and runs after init. Dialogs are answered
// through TModalAnswers handlers keyed by the dialog's object name, and message boxes are
// collected by TCapturedMessages.
class XlsLoadFormTest : public QObject {
    Q_OBJECT

    // The test's data operator: its databases, forms and windows work on it.
    TDataOperator FData;

private slots:
    // stopAddsStopped checks that a stopped run changes the program's title. Clearing the display
    // name before each test keeps that title from carrying over into the next one.
    void init() { QApplication::setApplicationDisplayName(QString()); }

    // Opening demo.xls fills the sheet box with "All" plus one item per sheet, selects the first
    // sheet, shows its row count, guesses the header and selects all six columns.
    void sheetBoxWithAllAndHeaderGuess() {
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        ChooseFile(form, SourceFile("examples/demo.xls"));
        auto* sheet = Find<QComboBox>(&form, "cbbSheet");
        QCOMPARE(Items(sheet), (QStringList{"All", "People", "Notes"}));
        QCOMPARE(sheet->currentText(), QStringLiteral("People"));
        QCOMPARE(Find<QLabel>(&form, "lblRows")->text(), QStringLiteral("6 Rows"));
        QVERIFY(Find<QCheckBox>(&form, "chkHeader")->isChecked());
        QCOMPARE(form.SelectedColumns().size(), std::size_t{6});

        // Typing on: names of no existing file keep the list (one "All").
        auto* edit = Find<QLineEdit>(&form, "edtFilenameEdit");
        edit->setText(SourceFile("examples/demo.xlsq"));
        QCOMPARE(Items(sheet), (QStringList{"All", "People", "Notes"}));

        // "All": the row count over all sheets, the first sheet's columns.
        sheet->setCurrentIndex(0);
        // People counts 6 rows and all sheets together count 7, so the Notes sheet adds 1. The
        // columns stay those of the first sheet.
        QCOMPARE(Find<QLabel>(&form, "lblRows")->text(), QStringLiteral("7 Rows"));
        QCOMPARE(form.SelectedColumns().size(), std::size_t{6});

        // The guess is case-sensitive.
        QTemporaryDir folder;
        // These two workbooks differ only in the case of the first heading. The all-capital name
        // is taken as a header and the mixed-case one is not.
        const QString upper = folder.filePath(QStringLiteral("upper.xlsx"));
        const QString mixed = folder.filePath(QStringLiteral("mixed.xlsx"));
        WriteWorkbook(upper, NumberedRows({"CUSTOMER_ID", "Town"}, 2));
        WriteWorkbook(mixed, NumberedRows({"Customer Id", "Town"}, 2));
        ChooseFile(form, upper);
        QVERIFY(Find<QCheckBox>(&form, "chkHeader")->isChecked());
        ChooseFile(form, mixed);
        QVERIFY(!Find<QCheckBox>(&form, "chkHeader")->isChecked());
        // None of these steps, including the missing name typed in, may show a message box.
        QVERIFY(messages.Messages.empty());
    }

    // A workbook of 4 numbered rows and one of 499, each under a heading row. Cells read
    // "r<row>c<column>", counting from the first row after the heading.
    void previewsOfFiveAndFiveHundredRows() {
        QTemporaryDir folder;
        const QString five = folder.filePath(QStringLiteral("five.xlsx"));
        const QString many = folder.filePath(QStringLiteral("many.xlsx"));
        WriteWorkbook(five, NumberedRows({"A", "B", "C"}, 4));
        WriteWorkbook(many, NumberedRows({"A", "B", "C"}, 499));
        TXlsLoadForm form(FData);
        auto* header = Find<QCheckBox>(&form, "chkHeader");
        auto* sheetGrid = Find<QTableWidget>(&form, "SheetGrid");
        auto* preview = Find<QTableWidget>(&form, "PreviewGrid");
        ChooseFile(form, five);
        header->setChecked(true);
        // With the header on, the heading row becomes the grid's column titles and 4 data rows
        // remain. With it off, the heading row is data: 5 rows with blank titles, and "A" in the
        // first cell.
        QCOMPARE(sheetGrid->rowCount(), 4);
        QCOMPARE(HeaderTexts(sheetGrid), (QStringList{"A", "B", "C"}));
        QCOMPARE(sheetGrid->item(0, 0)->text(), QStringLiteral("r1c1"));
        QCOMPARE(preview->rowCount(), 4);
        header->setChecked(false);
        QCOMPARE(sheetGrid->rowCount(), 5);
        QCOMPARE(sheetGrid->item(0, 0)->text(), QStringLiteral("A"));
        QCOMPARE(HeaderTexts(sheetGrid), (QStringList{"", "", ""}));

        ChooseFile(form, many);
        // 499 data rows plus the heading make 500.
        QCOMPARE(Find<QLabel>(&form, "lblRows")->text(), QStringLiteral("500 Rows"));
        header->setChecked(true);
        // The sheet grid shows at most 20 sheet rows. With the header on, one of them is the
        // heading, so 19 data rows remain and the last reads "r19c1". With it off, all 20 show.
        QCOMPARE(sheetGrid->rowCount(), 19);
        QCOMPARE(sheetGrid->item(18, 0)->text(), QStringLiteral("r19c1"));
        header->setChecked(false);
        QCOMPARE(sheetGrid->rowCount(), 20);
        auto* skip = Find<QSpinBox>(&form, "edtSkipRows");
        // The skip count is clamped to the sheet's 500 rows, and the load-rows box cannot go past
        // 500 either.
        skip->setValue(900);
        QCOMPARE(skip->value(), 500);
        QCOMPARE(Find<QSpinBox>(&form, "edtLoadRows")->maximum(), 500);
    }

    void columnChooserAndMapping() {
        TUiDatabase database(FData);
        database.Exec("create table Items (ID Long, Name Text(50), Price Currency)");
        QTemporaryDir folder;
        const QString book = folder.filePath(QStringLiteral("items.xlsx"));
        // Four sheet columns over a table with three fields. The headings differ from the field
        // names in case and in spaces, and "Qty" matches no field.
        WriteWorkbook(book, {{" price ", "Qty", "name", "id"}, {"1.5", "2", "Pen", "7"}});
        TModalAnswers modal;
        TXlsLoadForm form(FData);
        form.LoadTableList();
        ChooseFile(form, book);
        auto* header = Find<QCheckBox>(&form, "chkHeader");
        header->setChecked(true);
        auto* table = Find<QComboBox>(&form, "cbbTable");
        table->setEditText(QStringLiteral("Items"));
        // Four columns, three fields, header: by name; row 2 stays empty.
        QCOMPARE(FieldColumn(form), (QStringList{"PRICE", "", "NAME", "ID"}));
        // A new mapping's NullIf is "NULL".
        QCOMPARE(form.MappedFields()[0].NullIf, std::string("NULL"));
        // The script dialog proposes the table's name in lower case with ".sql".
        QCOMPARE(form.ScriptDialog()->FileName(), QStringLiteral("items.sql"));

        // Deselecting column 2 of 4: three grid columns, sheet columns 1, 3, 4, mapped by
        // position.
        modal.Handlers[QStringLiteral("SelectColumnsDlg")] = [](QDialog& shown) {
            auto& chooser = static_cast<TSelectColumnsDlg&>(shown);
            // SetChecked counts columns from 0, so 1 clears the second column, "Qty". The handler
            // returns the dialog's result as the dialog's exec would.
            chooser.SetChecked(1, false);
            chooser.OKBtnClick();
            return shown.result();
        };
        Find<QPushButton>(&form, "btnSelectColumn")->click();
        // Selected columns count from 1: the first, third and fourth remain.
        QCOMPARE(form.SelectedColumns(), (std::vector<std::int32_t>{1, 3, 4}));
        auto* sheetGrid = Find<QTableWidget>(&form, "SheetGrid");
        // The sheet grid keeps the sheet's own headings for the chosen columns.
        QCOMPARE(HeaderTexts(sheetGrid), (QStringList{" price ", "name", "id"}));
        // After this choice the three columns map to ID, Name and Price in the table's order and
        // spelling, no longer by their headings. The preview's titles follow the mapping.
        QCOMPARE(FieldColumn(form), (QStringList{"ID", "Name", "Price"}));
        QCOMPARE(HeaderTexts(Find<QTableWidget>(&form, "PreviewGrid")),
                 (QStringList{"ID", "Name", "Price"}));

        // Cancel puts the check marks back to the selection in force.
        modal.Handlers[QStringLiteral("SelectColumnsDlg")] = [](QDialog& shown) {
            auto& chooser = static_cast<TSelectColumnsDlg&>(shown);
            chooser.SetChecked(1, true);
            chooser.CancelBtnClick();
            return shown.result();
        };
        Find<QPushButton>(&form, "btnSelectColumn")->click();
        // The check mark set before Cancel is taken back (index 1 is unchecked again), and three
        // columns stay selected.
        QVERIFY(!form.ColumnChooser()->IsChecked(1));
        QCOMPARE(form.SelectedColumns().size(), std::size_t{3});

        // All four columns without the header option: nothing maps.
        modal.Handlers[QStringLiteral("SelectColumnsDlg")] = [](QDialog& shown) {
            auto& chooser = static_cast<TSelectColumnsDlg&>(shown);
            chooser.btnSelectAllClick();
            chooser.OKBtnClick();
            return shown.result();
        };
        // The header is turned off before the chooser selects all four columns again.
        header->setChecked(false);
        Find<QPushButton>(&form, "btnSelectColumn")->click();
        // Choosing another table and then Items again makes the form map afresh. With no header
        // and four columns for three fields, every Field cell comes back empty.
        table->setEditText(QStringLiteral("ORDERS"));
        table->setEditText(QStringLiteral("Items"));
        QCOMPARE(FieldColumn(form), (QStringList{"", "", "", ""}));
    }

    // A Field cell offers the table's fields only: a typed name that is no field (it became
    // "Salaryn/a" and failed on the server) is refused at once, naming the row.
    void aFieldCellTakesTheTablesFieldsOnly() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        form.LoadTableList();
        ChooseFile(form, SourceFile("examples/demo.xls"));
        Find<QComboBox>(&form, "cbbTable")->setEditText(QStringLiteral("People"));
        // indexOf returns a qsizetype, hence the cast. A missing Salary row gives -1, which the
        // next check catches.
        const int salaryRow = static_cast<int>(FieldColumn(form).indexOf(QStringLiteral("Salary")));
        QVERIFY(salaryRow >= 0);
        auto* grid = Find<QTableView>(&form, "FieldGrid");
        QAbstractItemModel& mapping = *grid->model();
        const QModelIndex salary = mapping.index(salaryRow, TFieldMapModel::colField);

        // A default style option is enough to ask the Field column's delegate for the editor the
        // view would create. The unique_ptr deletes that editor at the end of the test.
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(grid->itemDelegateForColumn(TFieldMapModel::colField)
                                            ->createEditor(grid->viewport(), option, salary));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(combo != nullptr);
        // The combo box accepts no typed text, and its leading empty item lets a row be left
        // unmapped.
        QVERIFY(!combo->isEditable());
        QCOMPARE(Items(combo),
                 (QStringList{"", "ID", "Full Name", "Born", "Salary", "Active", "Code"}));

        // A typed name that is not a field: setData returns false and the cell keeps "Salary".
        // Exactly one message names the row as salaryRow + 1, the row's number counted from 1,
        // together with the refused text.
        QVERIFY(!mapping.setData(salary, QStringLiteral("Salaryn/a")));
        QCOMPARE(FieldColumn(form).at(salaryRow), QStringLiteral("Salary"));
        QCOMPARE(messages.Messages.size(), std::size_t{1});
        const QString message = QString::fromStdString(messages.Messages.front());
        QVERIFY2(message.contains(QStringLiteral("Row %1").arg(salaryRow + 1)) &&
                     message.contains(QStringLiteral("Salaryn/a")),
                 qPrintable(message));
        // An empty name is accepted and unmaps the row, and the table's own field is accepted
        // again. Neither adds a message, so the count stays at 1.
        QVERIFY(mapping.setData(salary, QString()));
        QCOMPARE(FieldColumn(form).at(salaryRow), QString());
        QVERIFY(mapping.setData(salary, QStringLiteral("Salary")));
        QCOMPARE(messages.Messages.size(), std::size_t{1});
    }

    // A workbook dropped on the form is taken as if chosen with its button; a session file
    // dropped fills the form; anything else is not taken.
    void dropsOnTheForm() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        form.LoadTableList();
        // A .mdb path is neither workbook nor session, so DropFiles returns false.
        QVERIFY(!DropFiles(form, {database.Path("test.mdb")}));
        QVERIFY(DropFiles(form, {SourceFile("examples/demo.xls")}));
        // QTRY_COMPARE keeps processing events until the workbook is open, because the open may
        // come after the drop returns.
        QTRY_COMPARE(form.OpenWorkbook(), SourceFile("examples/demo.xls"));
        const QString session = WriteDemoSession(database, "dropped.xlf", 0);
        // The dropped session fills the table box and opens the workbook copy it names, in place
        // of the one opened before.
        QVERIFY(DropFiles(form, {session}));
        QCOMPARE(Find<QComboBox>(&form, "cbbTable")->currentText(), QStringLiteral("People"));
        QCOMPARE(form.OpenWorkbook(), database.Path("demo.xls"));
        QVERIFY(messages.Messages.empty());
    }

    void newProposesColumnsFromTheSheet() {
        TUiDatabase database(FData);
        QTemporaryDir folder;
        const QString book = folder.filePath(QStringLiteral("codes.xlsx"));
        // Three columns headed "Code", blank and "Code" again, over one data row.
        WriteWorkbook(book, {{"Code", "", "Code"}, {"1", "2", "3"}});
        TModalAnswers modal;
        QStringList proposed;
        QString tableName;
        // Records each proposed row of the create-table dialog as "Name=Type" and the proposed
        // table name. It then renames the table to "Codes" and confirms.
        modal.Handlers[QStringLiteral("CreateTableDlg")] = [&](QDialog& shown) {
            auto& dialog = static_cast<TCreateTableDlg&>(shown);
            proposed.clear();
            for (int row = 0; row < dialog.Grid()->rowCount(); ++row) {
                proposed.append(dialog.Grid()->item(row, 0)->text() + QLatin1Char('=') +
                                dialog.Grid()->item(row, 1)->text());
            }
            tableName = dialog.GetTableName();
            dialog.SetTableName(QStringLiteral("Codes"));
            dialog.OKBtnClick();
            return shown.result();
        };
        // Any SqlMessageForm shown during the create is answered with 1, the value of
        // QDialog::Accepted.
        modal.Handlers[QStringLiteral("SqlMessageForm")] = [](QDialog&) { return 1; };
        TXlsLoadForm form(FData);
        ChooseFile(form, book);
        Find<QCheckBox>(&form, "chkHeader")->setChecked(true);
        Find<QPushButton>(&form, "btnNew")->click();
        // Three columns give two proposals: "Code" once, and "Field_2" for the blank heading in
        // the second column. The repeated "Code" adds no third field.
        QCOMPARE(proposed, (QStringList{"Code=Text(255)", "Field_2=Text(255)"}));
        // The proposed table name is the sheet's name as the reader gives it, with its "$".
        QCOMPARE(tableName, QStringLiteral("Data$"));
        // The new table is chosen and mapped: two fields for three columns, mapped by name.
        QCOMPARE(Find<QComboBox>(&form, "cbbTable")->currentText(), QStringLiteral("Codes"));
        // The created table is chosen at once. Both "Code" columns map to CODE and the blank one
        // maps to nothing.
        QCOMPARE(FieldColumn(form), (QStringList{"CODE", "", "CODE"}));

        // Without the header each column is named by its position, Field_1 to Field_3. The mark
        // cleared straight on the chooser, without its OK, leaves three columns in the proposal.
        Find<QCheckBox>(&form, "chkHeader")->setChecked(false);
        form.ColumnChooser()->SetChecked(1, false);
        Find<QPushButton>(&form, "btnNew")->click();
        QCOMPARE(proposed,
                 (QStringList{"Field_1=Text(255)", "Field_2=Text(255)", "Field_3=Text(255)"}));
    }

    void anXlsxSheetShowsWithoutTheProvidersDollar() {
        TUiDatabase database(FData);
        QTemporaryDir folder;
        const QString book = folder.filePath(QStringLiteral("codes.xlsx"));
        WriteWorkbook(book, {{"Code"}, {"1"}});
        TXlsLoadForm form(FData);
        ChooseFile(form, book);
        auto* sheet = Find<QComboBox>(&form, "cbbSheet");
        QCOMPARE(sheet->itemText(0), QStringLiteral("All"));
        // The sheet box shows "Data" while the reader names the sheet "Data$".
        QCOMPARE(sheet->currentText(), QStringLiteral("Data"));
        // The session keeps the name the reader gives, so saved sessions read as before.
        QCOMPARE(form.CurrentSession().Sheet, std::string("Data$"));
    }

    void validationMessagesInOrder() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        // The form is sized and shown so that visibility checks and the mapping grid's scrolling
        // behave as they do on screen.
        form.resize(870, 569);
        form.show();
        // First press, with no workbook: "select data file". Second press, with a workbook but no
        // table: "select table name".
        form.PressImport();
        ChooseFile(form, SourceFile("examples/demo.xls"));
        form.PressImport();
        auto* loadType = Find<QComboBox>(&form, "cbbLoadType");
        auto* table = Find<QComboBox>(&form, "cbbTable");
        table->setEditText(QStringLiteral("Nothing"));
        // The third load type shows the update-key box, and pressing Import with no key gives
        // "select update key". The second load type hides the box again.
        loadType->setCurrentIndex(2);
        QVERIFY(Find<QComboBox>(&form, "cbbUpdateKey")->isVisible());
        form.PressImport();
        loadType->setCurrentIndex(1);
        QVERIFY(!Find<QComboBox>(&form, "cbbUpdateKey")->isVisible());
        table->setEditText(QStringLiteral("People"));
        auto* fields = Find<QTableView>(&form, "FieldGrid");
        // Sized to show exactly two mapping rows, so reaching the third row needs one step of
        // scrolling.
        fields->setFixedHeight(fields->horizontalHeader()->height() +
                               fields->verticalHeader()->defaultSectionSize() * 2 + 4);
        // Clearing the field of the third row (index 2) makes the next press report "please config
        // field #3", counted from 1. The grid then selects that row and scrolls to it: scroll
        // value 1.
        fields->model()->setData(fields->model()->index(2, TFieldMapModel::colField), QString());
        form.PressImport();
        QCOMPARE(fields->currentIndex().row(), 2);
        QCOMPARE(fields->verticalScrollBar()->value(), 1);
        // The box names another file than the workbook open: refused.
        ChooseFile(form, SourceFile("examples/missing.xls"));
        form.PressImport();

        const std::vector<std::string> expected = {
            "select data file", "select table name", "select update key", "please config field #3",
            "Can not open file " + ToUtf8(SourceFile("examples/missing.xls"))};
        // Five presses, five messages in this order. No run started and no row was written.
        QCOMPARE(messages.Messages, expected);
        QCOMPARE(form.LastOutcome(), TImportOutcome::NotRun);
        QVERIFY(database.Rows("select * from People").isEmpty());
    }

    void importMatchesTheCommandLine() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        const QString append = WriteDemoSession(database, "append.xlf", 0);
        TXlsLoadForm form(FData);
        // Loading a valid session shows no message.
        form.LoadSession(append);
        QVERIFY(messages.Messages.empty());
        form.PressImport();
        QCOMPARE(form.LastOutcome(), TImportOutcome::Complete);
        const QStringList lines = MemoLines(form);
        QCOMPARE(lines.first(), QStringLiteral("Start Load"));
        QCOMPARE(lines.last(), QStringLiteral("End Load"));
        // After a completed run the form switches to its second page and shows "5 records" and 100
        // %. The log starts with "Start Load" and ends with "End Load".
        QCOMPARE(Find<QTabWidget>(&form, "pgcPages")->currentIndex(), 1);
        QVERIFY(Find<QLabel>(&form, "lblMessage")->text().startsWith(QStringLiteral("5 records")));
        QCOMPARE(Find<QLabel>(&form, "lblPercent")->text(), QStringLiteral("100 %"));
        const QStringList fromForm = People(database);
        QCOMPARE(fromForm.size(), 5);
        database.Exec("delete from People");
        // The same session run from the command line must write the same rows after the form's
        // rows are deleted.
        QCOMPARE(RunCli({"run", "--database", database.File(), "--session", append}), 0);
        QCOMPARE(People(database), fromForm);

        // Replace: the rows before are gone, in both.
        const QString replace = WriteDemoSession(database, "replace.xlf", 1);
        // A row with ID 99 exists before each replace. After the form's run and after the command
        // line's run, only the five sheet rows remain.
        database.Exec("insert into People (ID, [Full Name]) values (99, 'old')");
        form.LoadSession(replace);
        form.PressImport();
        QCOMPARE(form.LastOutcome(), TImportOutcome::Complete);
        QCOMPARE(People(database), fromForm);
        database.Exec("insert into People (ID, [Full Name]) values (99, 'old')");
        QCOMPARE(RunCli({"run", "--database", database.File(), "--session", replace}), 0);
        QCOMPARE(People(database), fromForm);

        // Update by key: changed rows come back as the sheet has them.
        const QString update = WriteDemoSession(database, "update.xlf", 2, QStringLiteral("ID"));
        // Every row's name and code is overwritten. An update keyed on ID restores them from the
        // sheet in both runs.
        database.Exec("update People set [Full Name] = 'x', Code = 'y'");
        form.LoadSession(update);
        QCOMPARE(Find<QComboBox>(&form, "cbbUpdateKey")->currentText(), QStringLiteral("ID"));
        form.PressImport();
        QCOMPARE(form.LastOutcome(), TImportOutcome::Complete);
        QCOMPARE(People(database), fromForm);
        database.Exec("update People set [Full Name] = 'x', Code = 'y'");
        QCOMPARE(RunCli({"run", "--database", database.File(), "--session", update}), 0);
        QCOMPARE(People(database), fromForm);

        // Save to Sql, byte for byte.
        TModalAnswers modal;
        const QString formScript = database.Path("form.sql");
        const QString cliScript = database.Path("cli.sql");
        form.LoadSession(append);
        QString proposedScript;
        // Keeps the file name the dialog proposes, points the dialog at form.sql and confirms.
        modal.Handlers[QStringLiteral("SaveSqlDlg")] = [&](QDialog& shown) {
            auto& dialog = static_cast<TSaveSqlDlg&>(shown);
            proposedScript = dialog.FileName();
            dialog.SetFileName(formScript);
            dialog.OKBtnClick();
            return shown.result();
        };
        Find<QPushButton>(&form, "btnSaveSql")->click();
        // "people.sql" follows the table People, not the workbook demo.xls.
        QCOMPARE(proposedScript, QStringLiteral("people.sql"));
        QCOMPARE(form.LastOutcome(), TImportOutcome::Complete);
        QCOMPARE(MemoLines(form).first(), QStringLiteral("Save to ") + formScript);
        // The command line writes its script from the same session with no database given. The
        // non-empty check keeps two empty files from passing as equal.
        QCOMPARE(RunCli({"run", "--session", append, "--sql", cliScript}), 0);
        QVERIFY(!ReadAll(formScript).isEmpty());
        QCOMPARE(ReadAll(formScript), ReadAll(cliScript));
        QVERIFY(messages.Messages.empty());
    }

    void saveToSqlCancelledLeavesTheLog() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        TModalAnswers modal;
        TXlsLoadForm form(FData);
        form.LoadSession(WriteDemoSession(database, "s.xlf", 0));
        auto* memo = Find<QPlainTextEdit>(&form, "memOutput");
        memo->setPlainText(QStringLiteral("earlier"));
        // No handler is set for SaveSqlDlg. The checks show that no run followed: the buttons are
        // as before a run, the memo keeps "earlier", and the outcome stays NotRun.
        Find<QPushButton>(&form, "btnSaveSql")->click();
        QCOMPARE(modal.Shown, QStringList{"SaveSqlDlg"});
        QVERIFY(Find<QPushButton>(&form, "btnImport")->isEnabled());
        QVERIFY(Find<QPushButton>(&form, "btnSaveSql")->isEnabled());
        QVERIFY(!Find<QPushButton>(&form, "btnStop")->isEnabled());
        QCOMPARE(memo->toPlainText(), QStringLiteral("earlier"));
        QCOMPARE(form.LastOutcome(), TImportOutcome::NotRun);
    }

    void stopAddsStopped() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        form.LoadSession(WriteDemoSession(database, "s.xlf", 0));
        bool stopEnabled = false;
        // PressImport returns only when its run ends, yet the zero timer fires during the run,
        // from events the run processes. There it records that Stop is enabled and clicks it.
        QTimer::singleShot(0, &form, [&] {
            stopEnabled = Find<QPushButton>(&form, "btnStop")->isEnabled();
            Find<QPushButton>(&form, "btnStop")->click();
        });
        form.PressImport();
        QVERIFY(stopEnabled);
        const QStringList lines = MemoLines(form);
        QVERIFY(lines.contains(QStringLiteral("Stopped")));
        QCOMPARE(lines.last(), QStringLiteral("End Load"));
        // "Stopped" is logged before the closing "End Load", and the run kept fewer than the
        // sheet's 5 rows.
        QVERIFY(lines.indexOf(QStringLiteral("Stopped")) < lines.size() - 1);
        QCOMPARE(form.LastOutcome(), TImportOutcome::Incomplete);
        QVERIFY(People(database).size() < 5);
        // The Import tab's progress line says it too, with the rows kept; the bar still shows
        // the rows written.
        const QString kept = QString::number(People(database).size());
        const QString message = Find<QLabel>(&form, "lblMessage")->text();
        // The progress message starts "Stopped: <n> records ", where n is the number of rows in
        // the table, and the progress bar's value equals that same number.
        QVERIFY2(
            message.startsWith(QStringLiteral("Stopped: ") + kept + QStringLiteral(" records ")),
            qPrintable(message));
        QCOMPARE(Find<QProgressBar>(&form, "pbImport")->value(),
                 static_cast<int>(People(database).size()));
        // The program's title changes where it is shown (message boxes), no window's caption.
        QCOMPARE(ApplicationTitle(), QStringLiteral("TavrioImport Stop"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Import Excel"));
        QVERIFY(!Find<QPushButton>(&form, "btnStop")->isEnabled());
    }

    // Another program holds the database's write lock: the run stops at its first row, and the
    // window says so and what was kept, under the progress bar and in the log.
    void aFailingDatabaseStopsTheRunOnScreen() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        TConnection holder;
        // A second connection to the same database opens a batch so that the form's writes find
        // the database busy.
        holder.SetConnectionString(FData.Connection().ConnectionString());
        holder.Open();
        holder.BeginBatch();
        // A 20 ms busy timeout makes the form's first write fail quickly. The timeout is set back
        // to 10000 ms afterwards so later tests are not affected.
        FData.Connection().SetBusyTimeout(std::chrono::milliseconds(20));
        TXlsLoadForm form(FData);
        form.LoadSession(WriteDemoSession(database, "s.xlf", 0));
        form.PressImport();
        // The batch is rolled back before the checks so the table can be read.
        holder.RollbackBatch();
        FData.Connection().SetBusyTimeout(std::chrono::milliseconds(10000));
        const QString kept = QStringLiteral(
            "0 rows of this run are in the database; nothing from row 2 of sheet \"People\" on "
            "was kept.");
        // The notice under the progress bar says the database is busy and that 0 rows of this run
        // were kept, and the same line appears in the log.
        const QString notice = Find<QLabel>(&form, "lblNotify")->text();
        QVERIFY2(notice.contains(kept) && notice.contains(QStringLiteral("is busy")),
                 qPrintable(notice));
        const QStringList lines = MemoLines(form);
        QVERIFY(lines.contains(notice));
        QCOMPARE(lines.last(), QStringLiteral("End Load"));
        QCOMPARE(form.LastOutcome(), TImportOutcome::Failed);
        QVERIFY(People(database).isEmpty());
    }

    // Inside the main window the form's File menu offers the main window's own Sql Query, Open
    // Sql File and Open Session, then its Save Session.
    void fileMenuSharesTheMainWindowsCommands() {
        TMainForm main(FData, false);
        // OpenChildWindow takes a factory for the child and the child's caption. The cast relies
        // on the factory's own type.
        auto* form = static_cast<TXlsLoadForm*>(main.OpenChildWindow(
            [this] { return new TXlsLoadForm(FData); }, QStringLiteral("Import Excel")));
        QVERIFY(form);
        const QList<QAction*> actions = form->FileMenu()->actions();
        // Five entries: the main window's Query, OpenSql and OpenXlsLoad, the same QAction objects
        // compared by pointer, then a separator and the form's own Save Session.
        QCOMPARE(actions.size(), 5);
        QCOMPARE(actions[0], main.Actions().Query);
        QCOMPARE(actions[1], main.Actions().OpenSql);
        QCOMPARE(actions[2], main.Actions().OpenXlsLoad);
        QVERIFY(actions[3]->isSeparator());
        QCOMPARE(actions[4]->objectName(), QStringLiteral("mniSave"));
    }

    // Once a workbook is chosen the form's tab names it; the window's caption stays.
    void theTabNamesTheWorkbook() {
        TMainForm main(FData, false);
        auto* form = static_cast<TXlsLoadForm*>(main.OpenChildWindow(
            [this] { return new TXlsLoadForm(FData); }, QStringLiteral("Import Excel")));
        QCOMPARE(main.TabBar()->tabText(0), QStringLiteral("Import Excel"));
        ChooseFile(*form, SourceFile("examples/demo.xls"));
        // The tab's text and tooltip gain " - demo.xls", while the form's own title keeps "Import
        // Excel".
        QCOMPARE(main.TabBar()->tabText(0), QStringLiteral("Import Excel - demo.xls"));
        QCOMPARE(main.TabBar()->tabToolTip(0), QStringLiteral("Import Excel - demo.xls"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Import Excel"));
    }

    void closingDuringARunStopsIt() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        // Asked to close (the main window's close): the run stops and no button is touched.
        {
            TXlsLoadForm form(FData);
            form.LoadSession(WriteDemoSession(database, "s.xlf", 0));
            // The zero timer fires while the run is on the stack. CanClose, as the main window's
            // close would call it, returns true and ends the run.
            QTimer::singleShot(0, &form, [&] { QVERIFY(form.CanClose()); });
            form.PressImport();
            // The run ended without its usual end: Import is still disabled, Stop is still
            // enabled, and the log has "Start Load" but no "End Load".
            QVERIFY(!Find<QPushButton>(&form, "btnImport")->isEnabled());
            QVERIFY(Find<QPushButton>(&form, "btnStop")->isEnabled());
            QVERIFY(Find<QPlainTextEdit>(&form, "memOutput")->toPlainText().contains("Start Load"));
            QVERIFY(!Find<QPlainTextEdit>(&form, "memOutput")->toPlainText().contains("End Load"));
        }
        // Closed and deleted as an MDI child while its run is on the call stack.
        database.Exec("delete from People");
        QMdiArea area;
        auto* form = new TXlsLoadForm(FData);
        // addSubWindow reparents the form into the subwindow, so deleting the window deletes the
        // form with it.
        QMdiSubWindow* window = area.addSubWindow(form);
        window->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        window->show();
        form->LoadSession(WriteDemoSession(database, "s.xlf", 0));
        // The QPointer becomes null when the form is deleted, which the check after PressImport
        // reads.
        QPointer<TXlsLoadForm> alive(form);
        QTimer::singleShot(0, window, [window] {
            window->close();
            delete window;  // at once, the worst case for the run below
        });
        form->PressImport();
        QVERIFY(alive.isNull());
        // The run wrote fewer than the sheet's 5 rows before its form went away.
        QVERIFY(People(database).size() < 5);
    }

    void sessionRoundTrip() {
        TUiDatabase database(FData);
        database.Exec("create table Four (A Text(20), B Text(20), C Text(20), D Text(20))");
        QTemporaryDir folder;
        const QString book = folder.filePath(QStringLiteral("four.xlsx"));
        // Three numbered rows under the headings A to D, loaded into the table Four with its four
        // text fields.
        WriteWorkbook(book, NumberedRows({"A", "B", "C", "D"}, 3));
        TCapturedMessages messages;
        TFileAnswers files;
        const QString session = database.Path("round.xlf");
        {
            TXlsLoadForm form(FData);
            form.LoadTableList();
            ChooseFile(form, book);
            Find<QCheckBox>(&form, "chkHeader")->setChecked(true);
            Find<QComboBox>(&form, "cbbTable")->setEditText(QStringLiteral("Four"));
            Find<QComboBox>(&form, "cbbLoadType")->setCurrentIndex(1);
            Find<QComboBox>(&form, "cbbLoadRows")->setCurrentIndex(1);
            Find<QSpinBox>(&form, "edtLoadRows")->setValue(2);
            // The file dialog behind Save Session is answered with this path. The block ends the
            // form before the saved file is read.
            files.Answers = {session};
            form.FileMenu()->findChild<QAction*>(QStringLiteral("mniSave"))->trigger();
        }
        // The saved session holds the load type's number, 1 for Replace, and one Fields entry per
        // column.
        QVERIFY(ReadAll(session).contains("LoadType=1"));
        QVERIFY(
            ReadAll(session).contains("Fields=A*130**NULL|B*130**NULL|C*130**NULL|D*130**NULL"));

        // Columns 1 and 3 of four, and a field list longer than the columns.
        QFile edit(session);
        QByteArray text = ReadAll(session);
        // Only sheet columns 1 and 3 are kept. The field list gets A with NullIf "x", then C, B
        // and D, four entries for two columns.
        text.replace("Columns=1|2|3|4", "Columns=1|3");
        text.replace("Fields=A*130**NULL|B*130**NULL|C*130**NULL",
                     "Fields=A*130**x|C*130**NULL|B*130**NULL");
        edit.open(QIODevice::WriteOnly);
        edit.write(text);
        edit.close();

        TXlsLoadForm form(FData);
        form.LoadSession(session);
        QVERIFY(messages.Messages.empty());
        QCOMPARE(Find<QComboBox>(&form, "cbbLoadType")->currentText(), QStringLiteral("Replace"));
        QVERIFY(!Find<QComboBox>(&form, "cbbUpdateKey")->isVisibleTo(&form));
        QCOMPARE(Find<QComboBox>(&form, "cbbLoadRows")->currentText(), QStringLiteral("Part"));
        QCOMPARE(Find<QSpinBox>(&form, "edtLoadRows")->value(), 2);
        // Only the first two Fields entries are used, A and C, one per column, and A keeps its
        // NullIf "x".
        QCOMPARE(Find<QTableWidget>(&form, "PreviewGrid")->columnCount(), 2);
        QCOMPARE(FieldColumn(form), (QStringList{"A", "C"}));
        QCOMPARE(form.MappedFields()[0].NullIf, std::string("x"));
        // Columns=1|3 counts from 1 and the chooser counts from 0, so indexes 0 and 2 are checked.
        QVERIFY(form.ColumnChooser()->IsChecked(0));
        QVERIFY(!form.ColumnChooser()->IsChecked(1));
        QVERIFY(form.ColumnChooser()->IsChecked(2));
        QVERIFY(!form.ColumnChooser()->IsChecked(3));
    }

    void badInput() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        ChooseFile(form, SourceFile("examples/demo.xls"));
        const QString damaged = database.Path("damaged.xls");
        const QString text = database.Path("notes.xls");
        {
            // The damaged file is only the first 1536 bytes of demo.xls. The second file is plain
            // text given the .xls extension. The block closes both files before they are opened in
            // the form.
            QByteArray bytes = ReadAll(SourceFile("examples/demo.xls")).left(1536);
            QFile out(damaged);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            QFile plain(text);
            plain.open(QIODevice::WriteOnly);
            plain.write("just some text, not a workbook\n");
        }
        // Each bad file gives one message naming its path. The form keeps demo.xls open with its
        // sheets.
        for (const QString& bad : {damaged, text}) {
            messages.Messages.clear();
            ChooseFile(form, bad);
            QCOMPARE(messages.Messages.size(), std::size_t{1});
            QVERIFY2(ToQString(messages.Messages[0]).contains(bad), messages.Messages[0].c_str());
            QCOMPARE(form.OpenWorkbook(), SourceFile("examples/demo.xls"));
            QCOMPARE(Items(Find<QComboBox>(&form, "cbbSheet")),
                     (QStringList{"All", "People", "Notes"}));
        }

        // A session naming a missing workbook: the message, and the rest applied.
        messages.Messages.clear();
        QByteArray session = ReadAll(WriteDemoSession(database, "missing.xlf", 1));
        // The session's workbook path is rewritten to a file that does not exist and saved under
        // the same name.
        session.replace("demo.xls", "gone.xls");
        const QString missing = database.Path("missing.xlf");
        QFile out(missing);
        out.open(QIODevice::WriteOnly);
        out.write(session);
        out.close();
        TXlsLoadForm other(FData);
        other.LoadSession(missing);
        // The only message is about the missing workbook. The table and the Replace load type from
        // the session are still applied.
        QCOMPARE(messages.Messages.size(), std::size_t{1});
        QVERIFY(messages.Messages[0].starts_with("Can not open file "));
        QVERIFY(messages.Messages[0].ends_with("gone.xls"));
        QCOMPARE(Find<QComboBox>(&other, "cbbTable")->currentText(), QStringLiteral("People"));
        QCOMPARE(Find<QComboBox>(&other, "cbbLoadType")->currentText(), QStringLiteral("Replace"));

        // A file that is no session changes nothing.
        messages.Messages.clear();
        // demo.xls is not a session: one message names it, the table box stays empty and the open
        // workbook keeps its sheet.
        form.LoadSession(SourceFile("examples/demo.xls"));
        QCOMPARE(messages.Messages.size(), std::size_t{1});
        QVERIFY(ToQString(messages.Messages[0]).contains(SourceFile("examples/demo.xls")));
        QCOMPARE(Find<QComboBox>(&form, "cbbTable")->currentText(), QString());
        QCOMPARE(Find<QComboBox>(&form, "cbbSheet")->currentText(), QStringLiteral("People"));
    }

    void runErrorIsLogged() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        QTemporaryDir folder;
        // The exception log points into the temporary folder for this run and is cleared
        // afterwards, so later tests do not write into a folder that is gone.
        SetExceptionLogPath(ToUtf8(folder.filePath(QStringLiteral("exception.log"))));
        TXlsLoadForm form(FData);
        form.LoadSession(WriteDemoSession(database, "s.xlf", 0));
        const QString logFile = folder.filePath(QStringLiteral("run.log"));
        form.SetLogFileName(logFile);
        // An update key that is none of the mapped fields ends the run with an error.
        Find<QComboBox>(&form, "cbbLoadType")->setCurrentIndex(2);
        Find<QComboBox>(&form, "cbbUpdateKey")->setEditText(QStringLiteral("Nobody"));
        form.PressImport();
        SetExceptionLogPath({});
        QCOMPARE(form.LastOutcome(), TImportOutcome::Failed);
        QVERIFY(Find<QPlainTextEdit>(&form, "memOutput")->toPlainText().contains("\"Nobody\""));
        QVERIFY(ReadAll(logFile).contains("\"Nobody\""));
        // After the failure Import is enabled again.
        QVERIFY(Find<QPushButton>(&form, "btnImport")->isEnabled());
    }

    // A form closed with an editor open in its mapping grid: the editor commits into a mapping
    // that is still there.
    void closingWithAFieldBeingEdited() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        auto* form = new TXlsLoadForm(FData);
        form->show();
        form->LoadSession(WriteDemoSession(database, "s.xlf", 0));
        auto* fields = Find<QTableView>(form, "FieldGrid");
        const QModelIndex cell = fields->model()->index(1, TFieldMapModel::colField);
        fields->setCurrentIndex(cell);
        // Opens the Field editor on the second row. The check below proves it is open before the
        // form is deleted.
        fields->edit(cell);
        QVERIFY(fields->indexWidget(cell) != nullptr);
        // Deleting the form directly with the editor still open drives the commit path the comment
        // above describes.
        delete form;
    }

    void showDataAndCountOpenQueryWindows() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        database.Exec("insert into People (ID, [Full Name]) values (1, 'Ann'), (2, 'Bob')");
        TCapturedMessages messages;
        // Window classes are registered before the main window is created, so its child windows
        // can be made.
        RegisterWindowClasses();
        TMainForm mainForm(FData, false);
        mainForm.show();
        // NewImportForm returns a child window; the cast relies on it being the import form.
        auto* form = static_cast<TXlsLoadForm*>(mainForm.NewImportForm());
        QVERIFY(form != nullptr);
        Find<QComboBox>(form, "cbbTable")->setCurrentText(QStringLiteral("People"));
        // The SQL expected for each button comes from TConfig, with an empty schema and the table
        // People.
        const TConfig config(FData);
        const struct {
            const char* Button;
            QString Sql;
        } cases[] = {
            {"btnShowData", ToQString(config.GetSelectAllSql("", "People"))},
            {"btnShowCount", ToQString(config.GetCountSql("", "People"))},
        };
        // Each button opens exactly one new child window: a TSqlForm whose tab text and editor
        // both hold that button's SQL.
        for (const auto& each : cases) {
            const int before = mainForm.ChildWindows().size();
            Find<QPushButton>(form, each.Button)->click();
            QCOMPARE(mainForm.ChildWindows().size(), before + 1);
            TChildWindow* query = mainForm.ChildWindows().last();
            QVERIFY2(query->inherits("tavrio::TSqlForm"), query->metaObject()->className());
            QCOMPARE(mainForm.TabBar()->tabText(mainForm.TabBar()->count() - 1), each.Sql);
            QCOMPARE(Find<QsciScintilla>(query, "SqlEditor")->text(), each.Sql);
        }
        QVERIFY(messages.Messages.empty());
        // No table chosen: nothing opens.
        const int before = mainForm.ChildWindows().size();
        // With the table box emptied, neither button opens a window.
        Find<QComboBox>(form, "cbbTable")->setCurrentText(QString());
        Find<QPushButton>(form, "btnShowData")->click();
        Find<QPushButton>(form, "btnShowCount")->click();
        QCOMPARE(mainForm.ChildWindows().size(), before);
    }

    void fontChoiceRefitsColumns() {
        QTemporaryDir folder;
        const QString book = folder.filePath(QStringLiteral("fit.xlsx"));
        // A code with a leading zero and a long name, so the two columns differ in width.
        WriteWorkbook(book, {{"Code", "Name"}, {"0420", "Christina Berglund"}, {"7", "Eve"}});
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        ChooseFile(form, book);
        auto* preview = Find<QTableWidget>(&form, "PreviewGrid");
        auto* sheet = Find<QTableWidget>(&form, "SheetGrid");
        QCOMPARE(preview->columnCount(), 2);
        // Every text fits its column, whatever the screen font.
        const auto fitsTexts = [](QTableWidget* grid) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                for (int column = 0; column < grid->columnCount(); ++column) {
                    const QString text = grid->item(row, column)->text();
                    if (grid->fontMetrics().horizontalAdvance(text) > grid->columnWidth(column)) {
                        return false;
                    }
                }
            }
            return true;
        };
        QVERIFY(fitsTexts(preview));
        QVERIFY(fitsTexts(sheet));

        int points = 8;
        TModalAnswers answers;
        // points is captured by reference, so each trigger sets the font size that the test last
        // assigned to it.
        answers.Handlers[QStringLiteral("dlgFont")] = [&points](QDialog& dialog) {
            auto& fonts = static_cast<QFontDialog&>(dialog);
            QFont font = fonts.currentFont();
            font.setPointSize(points);
            fonts.setCurrentFont(font);
            fonts.accept();
            return fonts.result();
        };
        auto* action = form.findChild<QAction*>(QStringLiteral("mniFont"));
        action->trigger();
        // The width at 8 points is kept for the two comparisons that follow.
        const int smallWidth = preview->columnWidth(1);
        points = 16;
        action->trigger();
        QCOMPARE(preview->font().pointSize(), 16);
        QVERIFY2(preview->columnWidth(1) > smallWidth,
                 qPrintable(QString::number(preview->columnWidth(1))));
        QVERIFY(fitsTexts(preview));
        QVERIFY(fitsTexts(sheet));
        // A smaller font narrows them again: the widths are fitted anew, not only widened.
        points = 8;
        action->trigger();
        // Back at 8 points the width is exactly the earlier one, so widths are fitted again rather
        // than only grown.
        QCOMPARE(preview->columnWidth(1), smallWidth);
        QVERIFY(fitsTexts(preview));
    }

    void everyControlIsNamed() {
        TXlsLoadForm form(FData);
        // Every focusable widget of the form itself needs an accessible name. Scroll bars,
        // dialogs, widgets of other windows, header and combo-box internals, tab bars and the spin
        // boxes' inner line edits are excluded.
        for (QWidget* child : form.findChildren<QWidget*>()) {
            if (child->focusPolicy() != Qt::NoFocus && !child->inherits("QScrollBar") &&
                !child->inherits("QDialog") && child->window() == &form &&
                !child->parent()->inherits("QHeaderView") && !child->inherits("QTabBar") &&
                child->objectName() != "qt_spinbox_lineedit" &&
                !child->parent()->inherits("QComboBox")) {
                QVERIFY2(!child->accessibleName().isEmpty(),
                         qPrintable(child->objectName() + " " + child->metaObject()->className()));
            }
        }
    }
};

// The Q_OBJECT class is declared in this .cpp file, so its moc output is included at the end.
TAVRIO_UI_TEST_MAIN(XlsLoadFormTest)
#include "XlsLoadFormTest.moc"
