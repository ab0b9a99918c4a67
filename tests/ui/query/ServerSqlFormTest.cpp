// The query window logged on to a throw-away PostgreSQL server: SQL as written, statement by
// statement, a select read in pages from a server cursor and counted afterwards, Break Execute
// cancelling the server's statement, grid edits written by primary key, their refusal without
// one, and the completion lists of the default schema.
#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include "database/DataOperator.h"
#include "database/postgres/PgConnection.h"
#include "platform/NameValueList.h"
#include "support/UiPgServer.h"
#include "support/UiTestSupport.h"
#include "ui/query/ResultSetModel.h"
#include "ui/query/ServerQuery.h"
#include "ui/query/SqlForm.h"

using namespace tavrio;
using namespace tavrio::uitest;

class ServerSqlFormTest : public QObject {
    Q_OBJECT

private:
    TDataOperator FData;

    static QStringList MemoLines(TSqlForm& form) {
        return Find<QPlainTextEdit>(&form, "memInfo")->toPlainText().split(QLatin1Char('\n'));
    }
    static QColor MemoColor(TSqlForm& form) {
        return Find<QPlainTextEdit>(&form, "memInfo")->palette().color(QPalette::Text);
    }
    static QWidget* ShownPanel(TSqlForm& form) {
        return Find<QStackedWidget>(&form, "pnlResult")->currentWidget();
    }
    static TResultSetModel* Model(TSqlForm& form) {
        return static_cast<TResultSetModel*>(Find<QTableView>(&form, "SqlGrid")->model());
    }
    static void Run(TSqlForm& form, const QString& sql) {
        form.SetSqlText(sql);
        form.RunSql();
    }
    std::string Scalar(const std::string& sql) {
        return FData.Server().QueryValue(sql).value_or("<null>");
    }

private slots:
    void initTestCase() {
        QVERIFY2(UiPgServer().Running(), UiPgServer().Error.c_str());
        TNameValueList logon;
        logon.SetValue("database", UiPgServer().Uri);
        QVERIFY(FData.LogonWithParams(logon));
        QVERIFY(FData.IsServer());
        FData.ExecuteSql(
            "create table \"Orders\" (id integer primary key, customer text not null, "
            "amount numeric(12,2));"
            "insert into \"Orders\" values (1, 'Ann', 10.5), (2, 'Bob', 20);"
            "create table customers (id integer primary key, name text);"
            "create table nokey (a integer);"
            "insert into nokey values (1);"
            "create table t (a text);"
            "create table big as select g, 'row ' || g as s from generate_series(1, 10000) g");
    }

    void init() { FData.ExecuteSql("delete from t"); }

    void statementsRunAsWrittenWithTheirAffectedRows() {
        TSqlForm form(FData);
        // Semicolons inside literals and $$ bodies do not cut; a select in a script reports its
        // rows.
        Run(form, QStringLiteral("insert into t values ('a;b'), ('c');\n"
                                 "do $$ begin perform 1; end $$;\n"
                                 "update t set a = 'd' where a = 'c';\n"
                                 "select * from big where g <= 300;"));
        QStringList lines = MemoLines(form);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.mid(0, 4), QStringList({"2 Affected", "0 Affected", "1 Affected",
                                               "300 Affected"}));
        QVERIFY(lines[4].endsWith(QStringLiteral(" seconds. ")));
        QCOMPARE(MemoColor(form), QColor(Qt::black));
        QCOMPARE(ShownPanel(form), Find<QWidget>(&form, "pnlInfo"));
        QCOMPARE(Scalar("select string_agg(a, ',' order by a) from t"), std::string("a;b,d"));

        // The first failure stops the script, in red; the file dialect is not translated.
        Run(form, QStringLiteral("insert into t values ('e'); insert into nowhere values (1); "
                                 "insert into t values ('f')"));
        lines = MemoLines(form);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("1 Affected"));
        QVERIFY2(lines[1].contains(QStringLiteral("nowhere")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QString());
        QCOMPARE(MemoColor(form), QColor(Qt::red));
        QCOMPARE(Scalar("select count(*) from t where a in ('e', 'f')"), std::string("1"));
        Run(form, QStringLiteral("select [a] from t"));
        QCOMPARE(ShownPanel(form), Find<QWidget>(&form, "pnlInfo"));
        QCOMPARE(MemoColor(form), QColor(Qt::red));

        // A session setting made by one run holds for the next: the window keeps its connection.
        Run(form, QStringLiteral("set application_name = 'query window'"));
        Run(form, QStringLiteral("show application_name"));
        QCOMPARE(Model(form)->index(0, 0).data().toString(), QStringLiteral("query window"));
    }

    void aSelectShowsItsFirstPageThenTheCount() {
        TSqlForm form(FData);
        form.resize(800, 600);
        form.show();
        Run(form, QStringLiteral("select 1 as one;"));
        QCOMPARE(ShownPanel(form), Find<QWidget>(&form, "pnlGrid"));
        TResultSetModel* model = Model(form);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("one"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Query - select 1 as one;"));

        auto* grid = Find<QTableView>(&form, "SqlGrid");
        auto* status = Find<QStatusBar>(&form, "SqlStatusBar");
        Run(form, QStringLiteral("select * from big order by g"));
        QCOMPARE(model->rowCount(), 256);
        QCOMPARE(status->currentMessage(), QStringLiteral("256 record(s) so far, counting..."));
        QTRY_COMPARE(model->rowCount(), 10000);
        QCOMPARE(status->currentMessage(), QStringLiteral("10000 record(s)"));
        QVERIFY(!form.IsRunning());
        grid->scrollToBottom();
        QApplication::processEvents();
        QCOMPARE(model->index(9999, 1).data().toString(), QStringLiteral("row 10000"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("row 1"));
        QVERIFY(model->ServerQuery()->CachedRows() <=
                std::size_t{TServerQuery::PageSize} * TServerQuery::MaxCachedPages);

        // The counted result holds no transaction and no lock, and the operator's connection
        // was never used: a table change elsewhere goes through while the grid shows.
        QVERIFY(!FData.Server().InTransaction());
        FData.ExecuteSql("set lock_timeout = '5s'");
        FData.ExecuteSql("alter table big add column extra integer");
        FData.ExecuteSql("alter table big drop column extra; reset lock_timeout");
        QCOMPARE(model->index(5000, 0).data().toString(), QStringLiteral("5001"));

        // The navigator's Last counts first and goes to the last row.
        Run(form, QStringLiteral("select * from big where g > 5 order by g"));
        QCOMPARE(model->rowCount(), 256);
        Find<QAbstractButton>(&form, "nbLast")->click();
        QCOMPARE(grid->currentIndex().row(), 9994);
        QCOMPARE(model->index(9994, 1).data().toString(), QStringLiteral("row 10000"));
    }

    // Booleans read as the words a statement writes (the server sends t and f); NULL stays
    // empty and a text "t" stays "t".
    void booleansReadTrueAndFalse() {
        TSqlForm form(FData);
        Run(form, QStringLiteral("select true as yes, false as no, null::boolean as unknown, "
                                 "'t'::text as letter"));
        QAbstractItemModel* model = Model(form);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("true"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("false"));
        QCOMPARE(model->index(0, 2).data().toString(), QString());
        QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("t"));
    }

    void breakCancelsTheServersStatement() {
        TSqlForm form(FData);
        form.show();
        QElapsedTimer sinceBreak;
        bool wasEnabled = false;
        QTimer::singleShot(300, &form, [&] {
            auto* breakButton = Find<QAbstractButton>(&form, "tbBreak");
            wasEnabled = breakButton->isEnabled();
            sinceBreak.start();
            breakButton->click();
        });
        Run(form, QStringLiteral("select pg_sleep(30)"));
        QVERIFY(wasEnabled);
        // Far less than the statement's 30 seconds (the goal is under one).
        QVERIFY2(sinceBreak.elapsed() < 5000, qPrintable(QString::number(sinceBreak.elapsed())));
        QCOMPARE(MemoLines(form).first(), QStringLiteral("The statement was cancelled."));
        QCOMPARE(MemoColor(form), QColor(Qt::red));
        QVERIFY(!form.IsRunning());

        // A script stops at its cancelled statement; what ran before it stays.
        QTimer::singleShot(300, &form, [&] { Find<QAbstractButton>(&form, "tbBreak")->click(); });
        Run(form, QStringLiteral("insert into t values ('g'); select pg_sleep(30); "
                                 "insert into t values ('h')"));
        QCOMPARE(MemoLines(form)[0], QStringLiteral("1 Affected"));
        QCOMPARE(MemoLines(form)[1], QStringLiteral("The statement was cancelled."));
        QCOMPARE(Scalar("select string_agg(a, ',') from t"), std::string("g"));

        // The count after a shown first page is cancelled the same way; the result closes and
        // the window's connection takes the next statement.
        TResultSetModel* model = Model(form);
        QTimer::singleShot(300, &form, [&] { Find<QAbstractButton>(&form, "tbBreak")->click(); });
        Run(form, QStringLiteral("select g, pg_sleep(case when g = 300 then 30 else 0 end) "
                                 "from generate_series(1, 400) g"));
        QCOMPARE(model->rowCount(), 256);
        QTRY_VERIFY(!model->IsOpen());
        QCOMPARE(MemoLines(form).first(), QStringLiteral("The statement was cancelled."));
        QVERIFY(!form.IsRunning());
        Run(form, QStringLiteral("select 3"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("3"));
    }

    void gridEditsAreWrittenByPrimaryKey() {
        TSqlForm form(FData);
        form.show();
        Run(form, QStringLiteral("select id, customer, amount from \"Orders\" order by id"));
        TResultSetModel* model = Model(form);
        QTRY_VERIFY(model->IsCounted());
        QVERIFY(model->CanEdit());
        // A value that looks like SQL is only a value.
        const QString sly = QStringLiteral("x'); drop table \"Orders\"; --");
        QVERIFY(model->setData(model->index(0, 1), sly));
        QVERIFY(model->setData(model->index(0, 2), QStringLiteral("12.5")));
        QVERIFY(model->Post());
        QCOMPARE(Scalar("select customer || '|' || amount from \"Orders\" where id = 1"),
                 sly.toStdString() + "|12.50");
        // The grid shows what the server stored.
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("12.50"));
        QCOMPARE(model->index(0, 1).data().toString(), sly);

        // A value the column refuses: the server's reason, the row still in edit, nothing written.
        QVERIFY(model->setData(model->index(1, 2), QStringLiteral("abc")));
        QVERIFY(!model->Post());
        auto* refusal = Find<QLabel>(&form, "lblGridMessage");
        QVERIFY(refusal->isVisible());
        QVERIFY2(refusal->text().contains(QStringLiteral("abc")), qPrintable(refusal->text()));
        QCOMPARE(model->PendingRow(), 1);
        model->Cancel();
        QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("20.00"));
        // An emptied cell is NULL.
        QVERIFY(model->setData(model->index(1, 2), QString()));
        QVERIFY(model->Post());
        QCOMPARE(Scalar("select amount from \"Orders\" where id = 2"), std::string("<null>"));

        // Rows are added and deleted with statements.
        QCOMPARE(model->BeginInsert(), -1);
        QVERIFY(!model->DeleteRow(0));
        QVERIFY(refusal->text().contains(QStringLiteral("INSERT")));
        FData.ExecuteSql("update \"Orders\" set customer = 'Ann', amount = 10.5 where id = 1;"
                         "update \"Orders\" set amount = 20 where id = 2");

        // A join's result is not one table's.
        Run(form, QStringLiteral("select o.id, c.name from \"Orders\" o left join customers c "
                                 "on c.id = o.id"));
        QVERIFY(!model->CanEdit());
    }

    void editsAreRefusedWithoutAKeyToWriteBy() {
        TSqlForm form(FData);
        form.show();
        auto* refusal = Find<QLabel>(&form, "lblGridMessage");
        struct TCase {
            QString Select;
            int Column;
            QString Refusal;
        };
        const TCase cases[] = {
            {QStringLiteral("select * from nokey"), 0,
             QStringLiteral("The table \"public\".\"nokey\" has no primary key: its rows cannot "
                            "be changed from the grid.")},
            {QStringLiteral("select customer from \"Orders\""), 0,
             QStringLiteral("The primary key column \"id\" of \"public\".\"Orders\" is not in the "
                            "select: its rows cannot be changed from the grid.")},
            {QStringLiteral("select id, upper(customer) from \"Orders\" order by id"), 1,
             QStringLiteral("The column \"upper\" is not a column of \"public\".\"Orders\": it "
                            "cannot be changed from the grid.")},
        };
        for (const TCase& c : cases) {
            Run(form, c.Select);
            TResultSetModel* model = Model(form);
            QTRY_VERIFY(model->IsCounted());
            const QString before = model->index(0, c.Column).data().toString();
            QVERIFY(!model->setData(model->index(0, c.Column), QStringLiteral("99")));
            QCOMPARE(model->PendingRow(), -1);
            QCOMPARE(model->index(0, c.Column).data().toString(), before);
            QVERIFY(refusal->isVisible());
            QCOMPARE(refusal->text(), c.Refusal);
        }
        QCOMPARE(Scalar("select a from nokey"), std::string("1"));
    }

    void completionListsTheSchemasTablesAndATablesFields() {
        TSqlForm form(FData);
        form.show();
        auto* editor = Find<QsciScintilla>(&form, "SqlEditor");
        form.SetSqlText(QStringLiteral("select * from "));
        editor->setCursorPosition(0, editor->text().size());
        form.TableCompletionExecute();
        QCOMPARE(form.CompletionItems(),
                 QStringList({"Orders", "big", "customers", "nokey", "t"}));
        // Fields of an aliased table, read by the table's own spelling.
        form.SetSqlText(QStringLiteral("select * from orders o where o."));
        editor->setCursorPosition(0, editor->text().size());
        form.CompletionExecute();
        QCOMPARE(form.CompletionItems(), QStringList({"id", "customer", "amount"}));
    }
};

TAVRIO_UI_TEST_MAIN(ServerSqlFormTest)
#include "ServerSqlFormTest.moc"
