// The query window: running selects and scripts, the memo's texts and colour, completion, script
// files, grid edits through the provider, and Break Execute.
#include <Qsci/qsciscintilla.h>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include "database/DataOperator.h"
#include "database/provider/Catalog.h"
#include "database/provider/Recordset.h"
#include "support/ReadOnlyAccess.h"
#include "support/UiTestSupport.h"
#include "ui/common/QtText.h"
#include "ui/query/ResultSetModel.h"
#include "ui/query/SqlForm.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

// Builds the connection string for one database file with an empty user and password; the test's
// own connection, the second connection of the lock test and each read-only copy all open through
// it.
std::string OpenString(const QString& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ToUtf8(file) +
           ";User ID=;Jet OLEDB:Database Password=;Persist Security Info=False";
}

}  // namespace

// Each slot builds its own TSqlForm over the shared FData, so the windows differ but the database
// does not. QtTest runs the slots in declaration order, and later slots see the Orders edits of
// earlier ones: gridEditsKeepTheColumnTypes leaves row 1 as Anne and 12.25.
class SqlFormTest : public QObject {
    Q_OBJECT

private:
    // The test's data operator, logged on to the query database for the whole test.
    TDataOperator FData;
    // Holds query.accdb, the script files and the read-only copies; a QTemporaryDir removes its
    // folder when the test object is destroyed.
    QTemporaryDir FFolder;
    // Path of the database made in initTestCase; the read-only slot reopens it at its end so the
    // connection is back where it started.
    QString FDatabase;

    // The memo's text cut at each line break; the tests count these lines, e.g. two inserts give
    // "1 Affected" twice plus one timing line, three in all.
    static QStringList MemoLines(TSqlForm& form) {
        return Find<QPlainTextEdit>(&form, "memInfo")->toPlainText().split(QLatin1Char('\n'));
    }
    // The memo's Text colour from its palette; the tests expect black after a run with no error
    // and red after any refusal or error.
    static QColor MemoColor(TSqlForm& form) {
        return Find<QPlainTextEdit>(&form, "memInfo")->palette().color(QPalette::Text);
    }
    // The page shown by the pnlResult stack, compared against pnlGrid for a result and pnlInfo for
    // a message.
    static QWidget* ShownPanel(TSqlForm& form) {
        return Find<QStackedWidget>(&form, "pnlResult")->currentWidget();
    }
    // Reads the first field of the first record through its own recordset on the test's
    // connection, so a check sees what reached the database rather than what the grid shows.
    std::string Scalar(const std::string& sql) {
        TRecordset set;
        set.Open(FData.Connection(), sql);
        return set.FieldText(0);
    }
    // Replaces the editor's whole text and runs it, with no selection, so every statement in the
    // text is run.
    static void Run(TSqlForm& form, const QString& sql) {
        form.SetSqlText(sql);
        form.RunSql();
    }

private slots:
    // Makes a fresh database in the temporary folder and logs FData on to it for the whole test.
    void initTestCase() {
        // Query windows keep their split in the user's settings: the test's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(FFolder.isValid());
        FDatabase = FFolder.filePath(QStringLiteral("query.accdb"));
        // The file is created before the connection opens it; only Data Source is given here, the
        // rest comes with OpenString.
        TCatalog().Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ToUtf8(FDatabase));
        TConnection& connection = FData.Connection();
        // With en-US settings '1/2/2024' reads month first; gridEditsKeepTheColumnTypes later
        // expects Ann's date to be 2024-01-02 00:00:00.
        connection.SetRegionalSettings(TRegionalSettings::EnUS());
        connection.SetConnectionString(OpenString(FDatabase));
        connection.Open();
        // Each column of Orders backs a refused edit: Amount is Double, so "abc" fails; Customer
        // is Text(10) not null, so the 13 characters of "much too long" fail; Placed is a Date.
        // The counter makes Ann 1 and Bob 2.
        connection.Execute(
            "create table [Orders] ([OrderID] Counter primary key, [Customer] Text(10) not null, "
            "[Amount] Double, [Placed] Date)");
        connection.Execute("create table [Customers] ([CustomerID] Long, [Name] Text(30))");
        connection.Execute("create table [T] ([A] Text(20))");
        // Two rows whose Amounts sum to 30.5, the total that
        // badInputEndsInTheRedMemoWithTheWindowUsable checks after its refused update.
        connection.Execute("insert into [Orders] ([Customer], [Amount], [Placed]) values "
                           "('Ann', 10.5, '1/2/2024'), ('Bob', 20, '2024-02-03')");
    }

    // Runs before every slot: [T] starts empty so row counts begin at zero; Orders and Customers
    // are not reset.
    void init() { FData.Connection().Execute("delete from [T]"); }

    // The semicolon is dropped from what is opened, but the caption keeps the text as typed.
    void selectOpensWithoutItsSemicolonAndSetsTheCaption() {
        TSqlForm form(FData);
        Run(form, QStringLiteral("SELECT 1;"));
        QCOMPARE(ShownPanel(form), Find<QWidget>(&form, "pnlGrid"));
        auto* grid = Find<QTableView>(&form, "SqlGrid");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("1"));
        // Caption is "Query - " followed by the text's first line, semicolon included.
        QCOMPARE(form.windowTitle(), QStringLiteral("Query - SELECT 1;"));

        // Only the first line of a multi-line text reaches the caption, so "select *" and not
        // "from Orders".
        Run(form, QStringLiteral("select *\nfrom Orders"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Query - select *"));
        QCOMPARE(grid->model()->rowCount(), 2);
        // No column, however sized from its values, passes 200 pixels.
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            QVERIFY(grid->columnWidth(c) <= 200);
        }

        // A second statement stays in the text, and the provider refuses it.
        Run(form, QStringLiteral("select 1; select 2"));
        // The refusal shows on the info page instead of the grid.
        QCOMPARE(ShownPanel(form), Find<QWidget>(&form, "pnlInfo"));
        QVERIFY(MemoLines(form).first().contains(QStringLiteral("one statement")));
        // The memo turns red for the provider's refusal just as for any other error.
        QCOMPARE(MemoColor(form), QColor(Qt::red));
    }

    // The next query window splits its editor and result where the user left the last one.
    void theSplitIsKeptForTheNextWindow() {
        // Clears the settings group this slot checks, so the split cannot come from an earlier
        // run; it is cleared again at the end so later windows start from the default split.
        QSettings().remove(QStringLiteral("Windows"));
        {
            // This form ends at the closing brace, before the second is made, so the split it
            // leaves has been stored by the time the next window reads it.
            TSqlForm form(FData);
            form.resize(800, 600);
            form.show();
            Run(form, QStringLiteral("SELECT 1"));
            auto* split = Find<QSplitter>(&form, "splEditorResult");
            // Moving only the handle keeps the sum, e.g. a total of 580 becomes {250, 330}.
            const int total = split->sizes().at(0) + split->sizes().at(1);
            split->setSizes({250, total - 250});
            // Confirms the splitter took 250 before the window closes, so the later check tests
            // keeping and not clamping.
            QCOMPARE(split->sizes().at(0), 250);
        }
        TSqlForm form(FData);
        form.resize(800, 600);
        form.show();
        Run(form, QStringLiteral("SELECT 1"));
        QCOMPARE(Find<QSplitter>(&form, "splEditorResult")->sizes().at(0), 250);
        QSettings().remove(QStringLiteral("Windows"));
    }

    // Ctrl+Enter in the editor runs the statement, as F5 and F8 do, and adds no line break.
    void ctrlEnterRunsTheStatement_data() {
        // Keys and modifiers travel as ints through the data table and are cast back before the
        // click.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
        // The numeric-pad Enter arrives with KeypadModifier as well as Control, so that row checks
        // both flags are accepted.
        QTest::newRow("Ctrl+Enter")
            << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
        QTest::newRow("F8") << int(Qt::Key_F8) << int(Qt::NoModifier);
    }

    void ctrlEnterRunsTheStatement() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TSqlForm form(FData);
        form.resize(800, 600);
        form.show();
        // Key clicks reach the editor's shortcuts only once the window is exposed and the editor
        // has focus.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SetSqlText(QStringLiteral("SELECT 1"));
        auto* editor = Find<QsciScintilla>(&form, "SqlEditor");
        editor->setFocus();
        form.activateWindow();
        QTest::keyClick(editor, static_cast<Qt::Key>(key),
                        static_cast<Qt::KeyboardModifiers>(modifiers));
        // QTRY_COMPARE keeps processing events until the grid page shows, so it passes whether the
        // key runs the statement at once or through a queued call.
        QTRY_COMPARE(ShownPanel(form), Find<QWidget>(&form, "pnlGrid"));
        QCOMPARE(Find<QTableView>(&form, "SqlGrid")->model()->rowCount(), 1);
        // The unchanged text shows that Return did not also insert a line break.
        QCOMPARE(editor->text(), QStringLiteral("SELECT 1"));
    }

    void scriptsRunEachStatementOnceAndStopAtTheFirstError() {
        TSqlForm form(FData);
        // A trailing "; " adds nothing; a quoted or bracketed ";" does not cut.
        Run(form, QStringLiteral("insert into [T] values ('a;b');\ninsert into [T] values ('[x;]'); "));
        // Two inserts and no error: two "1 Affected" lines and one timing line.
        QStringList lines = MemoLines(form);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("1 Affected"));
        QCOMPARE(lines[1], QStringLiteral("1 Affected"));
        QVERIFY(lines[2].endsWith(QStringLiteral(" seconds. ")));
        QCOMPARE(MemoColor(form), QColor(Qt::black));
        // Both values arrived whole, the semicolon inside the quotes and the one inside the
        // brackets included, so neither cut its statement.
        QCOMPARE(Scalar("select min([A]) from [T]"), std::string("[x;]"));

        // The middle statement names a table that does not exist; the third must not run.
        Run(form, QStringLiteral("insert into [T] values ('c');\ninsert into [Nowhere] values (1);\n"
                                 "insert into [T] values ('d')"));
        lines = MemoLines(form);
        // Four lines: the first insert's count, the error naming the table, an empty line, the
        // timing line.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("1 Affected"));
        QVERIFY2(lines[1].contains(QStringLiteral("Nowhere")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QString());
        QVERIFY(lines[3].endsWith(QStringLiteral(" seconds. ")));
        QCOMPARE(MemoColor(form), QColor(Qt::red));
        // Three rows: 'a;b', '[x;]' and 'c'; 'd' after the error was never inserted.
        QCOMPARE(Scalar("select count(*) from [T]"), std::string("3"));

        // A selection runs only itself.
        form.SetSqlText(QStringLiteral("insert into [T] values ('e');\ninsert into [T] values ('f');"));
        Find<QsciScintilla>(&form, "SqlEditor")->setSelection(0, 0, 0, 28);
        form.RunSql();
        QCOMPARE(MemoLines(form).first(), QStringLiteral("1 Affected"));
        // Only 'e' was written; 'f' on the unselected line was left alone.
        QCOMPARE(Scalar("select count(*) from [T] where [A] in ('e', 'f')"), std::string("1"));
        QCOMPARE(MemoColor(form), QColor(Qt::black));
    }

    void badInputEndsInTheRedMemoWithTheWindowUsable() {
        TSqlForm form(FData);
        // A syntax error, a missing table and a value that does not fit the column type each take
        // the error path.
        const QStringList bad = {QStringLiteral("selec * from [T]"),
                                 QStringLiteral("select * from [Missing]"),
                                 QStringLiteral("update [Orders] set [Amount] = 'lots'")};
        for (const QString& sql : bad) {
            Run(form, sql);
            QCOMPARE(MemoColor(form), QColor(Qt::red));
            // Each error leaves a message on the memo's first line, not just a red colour.
            QVERIFY2(!MemoLines(form).first().isEmpty(), qPrintable(sql));
        }
        // The memo holds the last error, from the update, and names the column that refused the
        // value.
        QVERIFY(MemoLines(form).first().contains(QStringLiteral("Amount")));
        // The sum is still 30.5, so the refused update changed no row.
        QCOMPARE(Scalar("select sum([Amount]) from [Orders]"), std::string("30.5"));
        // After three errors in a row the window still opens a result on the grid page.
        Run(form, QStringLiteral("select count(*) from [Orders]"));
        QCOMPARE(ShownPanel(form), Find<QWidget>(&form, "pnlGrid"));
    }

    void breakCancelsTheRunningStatement() {
        TSqlForm form(FData);
        form.show();
        // Break is disabled while nothing runs.
        QVERIFY(!Find<QAbstractButton>(&form, "tbBreak")->isEnabled());
        // A recursive series up to 200,000,000 rows runs far longer than the 100 ms before the
        // timer fires.
        const QString longSelect = QStringLiteral(
            "select count(*) from (with recursive c(x) as (select 1 union all select x + 1 from c "
            "where x < 200000000) select x from c)");
        bool wasEnabled = false;
        // The timer can only fire while Run is still inside RunSql, so the run must process events
        // as it waits; the lambda records Break's state at that moment and clicks it.
        QTimer::singleShot(100, &form, [&] {
            auto* breakButton = Find<QAbstractButton>(&form, "tbBreak");
            wasEnabled = breakButton->isEnabled();
            breakButton->click();
        });
        Run(form, longSelect);
        // True only if Break was enabled while the statement ran.
        QVERIFY(wasEnabled);
        QCOMPARE(MemoLines(form).first(), QStringLiteral("The statement was cancelled."));
        QCOMPARE(MemoColor(form), QColor(Qt::red));
        // Once Run returns after a cancel the form is no longer running, so the next run is not
        // refused.
        QVERIFY(!form.IsRunning());

        // A script is cancelled the same way; its cancelled insert writes nothing.
        QTimer::singleShot(100, &form, [&] { Find<QAbstractButton>(&form, "tbBreak")->click(); });
        // The first insert finishes at once; the second selects only x < 0 or x = 199999999, so it
        // scans almost the whole series before its one row and is cancelled first.
        Run(form, QStringLiteral("insert into [T] values ('g'); insert into [T] select x from (with "
                                 "recursive c(x) as (select 1 union all select x + 1 from c where "
                                 "x < 200000000) select x from c where x < 0 or x = 199999999)"));
        QCOMPARE(MemoLines(form)[0], QStringLiteral("1 Affected"));
        QCOMPARE(MemoLines(form)[1], QStringLiteral("The statement was cancelled."));
        // One row, 'g': the finished insert stays and the cancelled one wrote nothing.
        QCOMPARE(Scalar("select count(*) from [T]"), std::string("1"));
        Run(form, QStringLiteral("select 2"));
        QCOMPARE(Find<QTableView>(&form, "SqlGrid")->model()->index(0, 0).data().toString(),
                 QStringLiteral("2"));

        // The count that follows a shown first page is cancelled the same way; the result closes.
        auto* model = static_cast<TResultSetModel*>(Find<QTableView>(&form, "SqlGrid")->model());
        QTimer::singleShot(100, &form, [&] { Find<QAbstractButton>(&form, "tbBreak")->click(); });
        Run(form, QStringLiteral("select x from (with recursive c(x) as (select 1 union all select "
                                 "x + 1 from c where x < 200000000) select x from c)"));
        // The first 256 rows are shown before counting starts, so the Break lands during the
        // count.
        QCOMPARE(model->rowCount(), 256);
        // The model closes after the cancel through the event loop, hence the polling check.
        QTRY_VERIFY(!model->IsOpen());
        QCOMPARE(MemoLines(form).first(), QStringLiteral("The statement was cancelled."));
        QCOMPARE(MemoColor(form), QColor(Qt::red));
        QVERIFY(!form.IsRunning());
        Run(form, QStringLiteral("select 3"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("3"));
    }

    void gridEditsKeepTheColumnTypes() {
        TSqlForm form(FData);
        Run(form, QStringLiteral("select * from [Orders] order by [OrderID]"));
        auto* model = static_cast<TResultSetModel*>(Find<QTableView>(&form, "SqlGrid")->model());
        // The select over one table with its key opens an editable result.
        QVERIFY(model->CanEdit());
        struct TBad {
            int Column;
            QString Value;
            QString Named;
        };
        // Columns follow select *: 0 OrderID, 1 Customer, 2 Amount, 3 Placed.
        const TBad bad[] = {{2, QStringLiteral("abc"), QStringLiteral("Amount")},
                            {3, QStringLiteral("31/31/2024"), QStringLiteral("Placed")},
                            {1, QStringLiteral("much too long"), QStringLiteral("Customer")}};
        for (const TBad& b : bad) {
            // The grid takes the typed text; the refusal only comes at Post.
            QVERIFY(model->setData(model->index(0, b.Column), b.Value));
            QVERIFY(!model->Post());
            // The refusal is the memo's last line and names both the column and the value typed.
            const QString message = MemoLines(form).last();
            QVERIFY2(message.contains(b.Named) && message.contains(b.Value), qPrintable(message));
            QCOMPARE(MemoColor(form), QColor(Qt::red));
            // The refused row stays in edit with the value typed, until corrected or cancelled.
            QVERIFY(model->IsModified());
            QCOMPARE(model->index(0, b.Column).data().toString(), b.Value);
            // Cancel ends the edit so the next case starts from the stored row.
            model->Cancel();
        }
        // Each field of row 1 is as first inserted, so no refused edit reached the database.
        QCOMPARE(Scalar("select [Customer] & '|' & [Amount] & '|' & [Placed] from [Orders] where "
                        "[OrderID] = 1"),
                 std::string("Ann|10.5|2024-01-02 00:00:00"));

        // Two fields are edited and a single Post writes both.
        model->setData(model->index(0, 2), QStringLiteral("12.25"));
        model->setData(model->index(0, 1), QStringLiteral("Anne"));
        QVERIFY(model->Post());
        QCOMPARE(Scalar("select [Customer] & [Amount] from [Orders] where [OrderID] = 1"),
                 std::string("Anne12.25"));

        // A new row goes after the two existing ones, at index 2.
        const int row = model->BeginInsert();
        QCOMPARE(row, 2);
        // Only Customer is given; Amount and Placed allow nulls, and the counter fills OrderID.
        model->setData(model->index(row, 1), QStringLiteral("Cy"));
        QVERIFY(model->Post());
        // After Post the row shows the counter's next value, 3, read back from the database.
        QCOMPARE(model->index(row, 0).data().toString(), QStringLiteral("3"));
        QVERIFY(model->DeleteRow(row));
        // The count is back to 2, so DeleteRow removed the stored row.
        QCOMPARE(Scalar("select count(*) from [Orders]"), std::string("2"));
    }

    void largeResultsOpenAtOnceWithBoundedMemory() {
        TConnection& connection = FData.Connection();
        connection.Execute("create table [Big] ([N] Long, [S] Text(20))");
        // Writes 30,000 rows, N from 1 to 30000 and S "row N", enough that the first page of 256
        // cannot hold them.
        connection.Execute(
            "insert into [Big] with recursive c(x) as (select 1 union all select x + 1 from c "
            "where x < 30000) select x, 'row ' || x from c");
        TSqlForm form(FData);
        form.resize(800, 600);
        form.show();
        Run(form, QStringLiteral("select * from [Big]"));
        auto* grid = Find<QTableView>(&form, "SqlGrid");
        auto* model = static_cast<TResultSetModel*>(grid->model());
        auto* status = Find<QStatusBar>(&form, "SqlStatusBar");
        // The first page shows before the rows are counted; the count follows through the event
        // loop, and then every row is in the grid.
        QCOMPARE(model->rowCount(), 256);
        // The status bar says the count is still running.
        QCOMPARE(status->currentMessage(), QStringLiteral("256 record(s) so far, counting..."));
        // The count arrives through the event loop; QTRY waits for it.
        QTRY_COMPARE(model->rowCount(), 30000);
        QCOMPARE(status->currentMessage(), QStringLiteral("30000 record(s)"));
        QVERIFY(!form.IsRunning());
        // Scrolling to the end makes the grid ask for the last rows, which are fetched while
        // events are processed.
        grid->scrollToBottom();
        QApplication::processEvents();
        // Row index 29999 is the 30000th row, "row 30000".
        QCOMPARE(model->index(29999, 1).data().toString(), QStringLiteral("row 30000"));
        // At most 256 * 32 = 8192 records are held, and fewer than all 30,000, so reading the end
        // did not keep every row.
        QVERIFY(model->Recordset().CachedRecords() <= 256 * 32);
        QVERIFY(model->Recordset().CachedRecords() < 30000);
        // The navigator's Last goes to the last row also before the count.
        Run(form, QStringLiteral("select * from [Big] where [N] > 5"));
        QCOMPARE(model->rowCount(), 256);
        Find<QAbstractButton>(&form, "nbLast")->click();
        // The last row is index 29994, holding "row 30000".
        QCOMPARE(grid->currentIndex().row(), 29994);
        QCOMPARE(model->index(29994, 1).data().toString(), QStringLiteral("row 30000"));
        // Reaching the end also gives the exact count, so the status shows it without waiting for
        // the count.
        QCOMPARE(status->currentMessage(), QStringLiteral("29995 record(s)"));
        // Dropping the table keeps the completion test's table list to Customers, Orders and T.
        connection.Execute("drop table [Big]");
    }

    // Columns sized from the first page widen, never narrow, for longer values scrolled into
    // view, up to the cap.
    void columnsWidenAsRowsComeIntoView() {
        TConnection& connection = FData.Connection();
        connection.Execute("create table [Wide] ([N] Long, [S] Text(250))");
        // Every S is 'a' except N = 1990, which is '149' and then 1990 zero-padded to 40 digits,
        // 43 characters far below the first page, so the first widths come from 'a' alone.
        connection.Execute(
            "insert into [Wide] with recursive c(x) as (select 1 union all select x + 1 from c "
            "where x < 2000) select x, case when x = 1990 then '149' || printf('%040d', x) "
            "else 'a' end from c");
        TSqlForm form(FData);
        form.resize(800, 600);
        form.show();
        Run(form, QStringLiteral("select * from [Wide] order by [N]"));
        auto* grid = Find<QTableView>(&form, "SqlGrid");
        // All 2000 rows must be counted before the end can be scrolled to.
        QTRY_COMPARE(grid->model()->rowCount(), 2000);
        const int numbers = grid->columnWidth(0);
        const int narrow = grid->columnWidth(1);
        grid->scrollToBottom();
        QApplication::processEvents();
        // The long value, once in view, widened its column.
        QVERIFY2(grid->columnWidth(1) > narrow, qPrintable(QString::number(grid->columnWidth(1))));
        // Widening stops at the 200-pixel cap.
        QVERIFY(grid->columnWidth(1) <= 200);
        QVERIFY(grid->columnWidth(0) >= numbers);
        const int wide = grid->columnWidth(1);
        grid->scrollToTop();
        QApplication::processEvents();
        // Scrolling back to the short values keeps the wider column.
        QCOMPARE(grid->columnWidth(1), wide);
        // Dropped for the same reason as [Big], so completion lists only three tables.
        connection.Execute("drop table [Wide]");
    }

    // A refused edit leaves the grid where it was, the row in edit, the refusal said above it;
    // corrected, the row posts and the refusal goes.
    void aRefusedEditKeepsTheGrid() {
        TSqlForm form(FData);
        form.show();
        Run(form, QStringLiteral("select * from [Orders] order by [OrderID]"));
        auto* grid = Find<QTableView>(&form, "SqlGrid");
        auto* model = static_cast<TResultSetModel*>(grid->model());
        auto* results = Find<QStackedWidget>(&form, "pnlResult");
        auto* refusal = Find<QLabel>(&form, "lblGridMessage");
        QCOMPARE(results->currentWidget()->objectName(), QStringLiteral("pnlGrid"));
        // Row 1 is OrderID 2, Bob; column 2 is Amount, a Double.
        QVERIFY(model->setData(model->index(1, 2), QStringLiteral("abc")));
        QVERIFY(!model->Post());
        // A refused edit keeps the grid page instead of switching to the memo page.
        QCOMPARE(results->currentWidget()->objectName(), QStringLiteral("pnlGrid"));
        QVERIFY(refusal->isVisible());
        QVERIFY2(refusal->text().contains(QStringLiteral("Amount")), qPrintable(refusal->text()));
        // Row 1 is still in edit with the refused value.
        QCOMPARE(model->PendingRow(), 1);
        QVERIFY(model->setData(model->index(1, 2), QStringLiteral("21")));
        QVERIFY(model->Post());
        // A successful Post hides the refusal label.
        QVERIFY(!refusal->isVisible());
        QCOMPARE(Scalar("select [Amount] from [Orders] where [OrderID] = 2"), std::string("21"));
        // Puts back Bob's 20 so Orders keeps the totals it started with.
        model->setData(model->index(1, 2), QStringLiteral("20"));
        QVERIFY(model->Post());
    }

    void completionListsTablesAndTheFieldsOfAnAlias() {
        TSqlForm form(FData);
        form.show();
        auto* editor = Find<QsciScintilla>(&form, "SqlEditor");
        form.SetSqlText(QStringLiteral("select * from Orders o where o."));
        // The text is one line, so column text size puts the cursor at its end.
        editor->setCursorPosition(0, editor->text().size());
        // The alias o before the dot resolves to Orders, whose fields come in table order.
        form.FieldCompletionExecute();
        QCOMPARE(form.CompletionItems(),
                 QStringList({"OrderID", "Customer", "Amount", "Placed"}));
        form.SetSqlText(QStringLiteral("select * from Orders."));
        form.FieldCompletionExecute();
        // A table name before the dot, with no alias of that name, offers nothing.
        QCOMPARE(form.CompletionItems(), QStringList());

        // After "," the table list opens by itself, narrows as a word is typed, and Tab
        // completes.
        form.SetSqlText(QStringLiteral("select * from Orders"));
        editor->setFocus();
        editor->setCursorPosition(0, editor->text().size());
        // Typing ", " after a table opens the table list with no shortcut; it comes through the
        // event loop, hence the 2000 ms polling check.
        QTest::keyClicks(editor, QStringLiteral(", "));
        QTRY_COMPARE_WITH_TIMEOUT(form.CompletionItems(),
                                  QStringList({"Customers", "Orders", "T"}), 2000);
        QTest::keyClicks(editor, QStringLiteral("Cu"));
        // The typed "Cu" narrows the open list at once.
        QCOMPARE(form.CompletionItems(), QStringList({"Customers"}));
        QTest::keyClick(editor, Qt::Key_Tab);
        // Tab inserts the rest of the one remaining name.
        QCOMPARE(editor->text(), QStringLiteral("select * from Orders, Customers"));
        // Ctrl+Space after "alias." offers the fields.
        form.SetSqlText(QStringLiteral("select c. from Customers c"));
        form.SetSqlText(QStringLiteral("select * from Customers c where c."));
        editor->setCursorPosition(0, editor->text().size());
        // Ctrl+Space's handler after "alias." offers that table's fields.
        form.CompletionExecute();
        QCOMPARE(form.CompletionItems(), QStringList({"CustomerID", "Name"}));
    }

    void scriptFilesLoadWithTheirByteOrderMarkAndSave() {
        // messages collects what the form reports; files answers file dialogs in turn and records
        // each request.
        TCapturedMessages messages;
        TFileAnswers files;
        TSqlForm form(FData);
        Find<QAbstractButton>(&form, "tbSave")->click();
        QVERIFY(files.Requests.empty());  // an empty editor opens no dialog

        const QString text = QStringLiteral("select 'Grüße' -- é\nfrom [T]");
        // The FF FE mark followed by the string's UTF-16 code units as they lie in memory.
        const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
            QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        const std::vector<std::pair<const char*, QByteArray>> cases = {
            {"utf16.sql", utf16},
            {"utf8bom.sql", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
            {"plain.sql", text.toUtf8()},
            {"legacy.sql", QByteArray("select 'Gr\xFC\xDF" "e' -- \xE9\nfrom [T]")},
        };
        // Each encoding is written to its own file and must load back to the same text.
        for (const auto& [name, bytes] : cases) {
            QFile file(FFolder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            // The next file dialog answers with this file.
            files.Answers = {file.fileName()};
            Find<QAbstractButton>(&form, "tbLoad")->click();
            QCOMPARE(Find<QsciScintilla>(&form, "SqlEditor")->text(), text);
        }
        // The load dialog is asked for .sql files.
        QCOMPARE(files.Requests.back().Filter, QStringLiteral("Sql file (*.sql)|*.sql"));

        const QString saved = FFolder.filePath(QStringLiteral("saved.sql"));
        files.Answers = {saved};
        Find<QAbstractButton>(&form, "tbSave")->click();
        // Saving reports the file name in a message.
        QCOMPARE(messages.Messages.back(), "Sql File \"" + ToUtf8(saved) + "\" Saved");
        // The saved file is plain UTF-8 with no byte order mark, whatever encoding the last loaded
        // file had.
        QCOMPARE(ReadAll(saved), text.toUtf8());

        // Clearing empties the editor and its undo history, so the cleared text cannot be undone
        // back.
        form.actClearExecute();
        QVERIFY(Find<QsciScintilla>(&form, "SqlEditor")->text().isEmpty());
        QVERIFY(!Find<QsciScintilla>(&form, "SqlEditor")->isUndoAvailable());
    }

    void everyControlHasAnAccessibleName() {
        TSqlForm form(FData);
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            // Skips unnamed widgets and Qt's own internal parts, whose names start with "qt_".
            if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))) {
                continue;
            }
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    void aLockedDatabaseRefusesWritesInTheMemo() {
        TConnection& connection = FData.Connection();
        // One row, 'a', written before the lock is taken.
        connection.Execute("insert into [T] values ('a')");
        // Another connection holds the write lock; this one gives up after a short wait.
        TConnection other;
        other.SetConnectionString(OpenString(FDatabase));
        other.Open();
        other.BeginBatch();  // a transaction that holds the write lock
        // A 50 ms busy timeout makes the refused writes fail quickly; the slot sets 10000 ms back
        // at its end.
        connection.SetBusyTimeout(std::chrono::milliseconds(50));
        TSqlForm form(FData);
        Run(form, QStringLiteral("insert into [T] values ('b'); insert into [T] values ('c')"));
        QVERIFY2(MemoLines(form).first().contains(QStringLiteral("is busy")),
                 qPrintable(MemoLines(form).first()));
        // The second statement did not run: the error, an empty line, the seconds.
        QCOMPARE(MemoLines(form).size(), 3);
        QCOMPARE(MemoColor(form), QColor(Qt::red));
        // Reading goes on; a grid edit is refused and the row stays as it was.
        Run(form, QStringLiteral("select * from [T]"));
        auto* model = static_cast<TResultSetModel*>(Find<QTableView>(&form, "SqlGrid")->model());
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("a"));
        // The edit shows in the grid; only its Post is refused.
        model->setData(model->index(0, 0), QStringLiteral("x"));
        QVERIFY(!model->Post());
        QVERIFY(MemoLines(form).first().contains(QStringLiteral("is busy")));
        QCOMPARE(MemoColor(form), QColor(Qt::red));
        // The refused row keeps the typed "x" until cancelled.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("x"));
        model->Cancel();
        // Cancel restores the stored value.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("a"));
        other.RollbackBatch();
        other.Close();
        // With the lock gone the count is 1: neither 'b' nor the edit was written.
        QCOMPARE(Scalar("select count(*) from [T]"), std::string("1"));
        // Once the lock is gone the window writes again.
        Run(form, QStringLiteral("insert into [T] values ('b')"));
        QCOMPARE(MemoLines(form).first(), QStringLiteral("1 Affected"));
        QCOMPARE(MemoColor(form), QColor(Qt::black));
        // Sets back the longer busy timeout for the slots that follow.
        connection.SetBusyTimeout(std::chrono::milliseconds(10000));
    }

    // A database opens read-only when its header asks for read-only access (which binds every
    // user, the super-user too), or when the user cannot write its file: a 0444 file binds only
    // users other than the super-user, so the provider is also told so directly. Selects work;
    // scripts that write are refused in the memo, grid edits before they start.
    void aReadOnlyDatabaseRefusesWritesInTheMemoAndTheGrid() {
        TConnection& connection = FData.Connection();
        connection.Execute("insert into [T] values ('a')");
        // Closed so the copies are taken from a database nothing has open.
        connection.Close();
        const QString marked = FFolder.filePath(QStringLiteral("marked.accdb"));
        // The marked copy has its header changed so it asks for read-only access.
        QVERIFY(QFile::copy(FDatabase, marked));
        {
            QFile file(marked);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(18));
            QCOMPARE(file.write("\x03\x01", 2), qint64(2));  // write version 3, no write-ahead log
        }
        const QString denied = FFolder.filePath(QStringLiteral("denied.accdb"));
        QVERIFY(QFile::copy(FDatabase, denied));
        const QString locked = FFolder.filePath(QStringLiteral("locked.accdb"));
        QVERIFY(QFile::copy(FDatabase, locked));
        ::chmod(locked.toLocal8Bit().constData(), 0444);
        QStringList files = {marked, denied};
        // The locked copy is only checked where FileModesApply reports true, since a 0444 file
        // does not bind every user.
        if (tavrio::testing::FileModesApply()) {
            files.append(locked);
        }
        for (const QString& file : files) {
            {
                // The denial covers only the denied copy's path and lasts only while the
                // connection opens; the brace ends it.
                const tavrio::testing::TDeniedWrites deny({ToUtf8(denied)});
                connection.SetConnectionString(OpenString(file));
                connection.Open();
            }
            // Each of the copies opens read-only, each for its own reason.
            QVERIFY(FData.IsReadOnly());
            const QString refused = QStringLiteral("The database \"%1\" is read-only.").arg(file);
            TSqlForm form(FData);
            form.show();
            // Only the first insert is reported; the second does not run.
            Run(form, QStringLiteral("insert into [T] values ('z'); insert into [T] values ('y')"));
            QCOMPARE(MemoLines(form).first(), refused);
            // Three lines: the refusal, an empty line, the timing line.
            QCOMPARE(MemoLines(form).size(), 3);
            QCOMPARE(MemoColor(form), QColor(Qt::red));

            Run(form, QStringLiteral("select * from [T]"));
            auto* model =
                static_cast<TResultSetModel*>(Find<QTableView>(&form, "SqlGrid")->model());
            auto* refusal = Find<QLabel>(&form, "lblGridMessage");
            QCOMPARE(model->rowCount(), 1);
            // The edit is refused before it starts: no pending row, value unchanged.
            QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("b")));
            QCOMPARE(model->PendingRow(), -1);
            QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("a"));
            // The grid's label shows the same refusal text as the memo.
            QVERIFY(refusal->isVisible());
            QCOMPARE(refusal->text(), refused);
            // An insert is refused up front too, with no row added.
            QCOMPARE(model->BeginInsert(), -1);
            QCOMPARE(model->rowCount(), 1);
            QVERIFY(!model->DeleteRow(0));
            QCOMPARE(MemoLines(form).last(), refused);
            // Nothing was written to the copy.
            QCOMPARE(Scalar("select count(*) from [T]"), std::string("1"));
            // Closed so the next copy opens with its own connection string.
            connection.Close();
        }
        ::chmod(locked.toLocal8Bit().constData(), 0644);
        // The test's own database is reopened for any later slot.
        connection.SetConnectionString(OpenString(FDatabase));
        connection.Open();
    }
};

TAVRIO_UI_TEST_MAIN(SqlFormTest)
#include "SqlFormTest.moc"
