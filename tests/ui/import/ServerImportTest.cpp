// The import form and the wizard's table page logged on to a throw-away PostgreSQL server: the
// schema box and the tables it lists, the server's field types, date formats proposed from a
// column's first data cell and converted by the run, the load option of the Options menu in the
// run and in saved sessions, a saved session run again (by the form and unattended), and New's
// create-table dialog starting on the chosen schema.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <functional>
#include <memory>

#include "database/DataOperator.h"
#include "database/postgres/PgConnection.h"
#include "engine/Config.h"
#include "engine/PgDateFormatParser.h"
#include "platform/NameValueList.h"
#include "support/ProgramRun.h"
#include "support/UiPgServer.h"
#include "support/UiTestSupport.h"
#include "ui/common/ChildWindow.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/LoadOptionSetting.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/import/FieldMapModel.h"
#include "ui/import/ImportFixtures.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/OutputDlg.h"
#include "ui/import/PreviewDlg.h"
#include "ui/import/SetTableDlg.h"
#include "ui/import/XlsLoadForm.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

// Two schemas with different tables; every insert into north.orders notes how the row came
// (the first word of the statement that brought it: COPY or INSERT).
const char kSchemas[] =
    "SET client_min_messages = warning;"
    "DROP SCHEMA IF EXISTS north CASCADE; DROP SCHEMA IF EXISTS south CASCADE;"
    "CREATE SCHEMA north; CREATE SCHEMA south;"
    "CREATE TABLE north.orders (id integer, placed date, amount numeric(12,2));"
    "CREATE TABLE north.depots (code text);"
    "CREATE TABLE south.customers (id integer, name varchar(40), since timestamp);"
    "CREATE TABLE south.\"Big Orders\" (id integer);"
    "CREATE TABLE north.arrivals (how text);"
    "CREATE FUNCTION north.note_arrival() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
    "INSERT INTO north.arrivals VALUES (upper(split_part(ltrim(current_query()), ' ', 1))); "
    "RETURN NEW; END $$;"
    "CREATE TRIGGER note BEFORE INSERT ON north.orders FOR EACH ROW "
    "EXECUTE FUNCTION north.note_arrival();";

// A sheet for north.orders whose dates are texts in the day.month.year form.
const std::vector<QStringList> kOrderRows{{"id", "placed", "amount"},
                                          {"1", "31.12.2024", "10.50"},
                                          {"2", "01.02.2024", "3"},
                                          {"3", "29.02.2024", ""}};
const char kImportedOrders[] = "1|2024-12-31|10.50,2|2024-02-01|3.00,3|2024-02-29|";

QStringList CellTexts(const QTableView& grid, int column) {
    QStringList texts;
    const QAbstractItemModel& model = *grid.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, column).data().toString();
    }
    return texts;
}

// The entries of the drop-down a grid cell opens.
QStringList DropDown(QTableView& grid, int row, int column) {
    const QModelIndex index = grid.model()->index(row, column);
    QStyleOptionViewItem option;
    std::unique_ptr<QWidget> editor(
        grid.itemDelegateForColumn(column)->createEditor(grid.viewport(), option, index));
    return Items(qobject_cast<QComboBox*>(editor.get()));
}

// Why not every visible column of the grid is whole in sight (and, when `readable`, as wide as
// its heading and cells need); empty when each is.
QString ColumnsOutOfSight(QTableView& grid, bool readable) {
    QCoreApplication::processEvents();
    const QHeaderView& header = *grid.horizontalHeader();
    QString why;
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        if (grid.isColumnHidden(column)) {
            continue;
        }
        const QString heading = grid.model()->headerData(column, Qt::Horizontal).toString();
        const int left = header.sectionViewportPosition(column);
        const int width = header.sectionSize(column);
        if (left < 0 || left + width > grid.viewport()->width()) {
            why += QStringLiteral("%1 at %2+%3 beyond %4; ")
                       .arg(heading)
                       .arg(left)
                       .arg(width)
                       .arg(grid.viewport()->width());
        }
        if (readable &&
            (width < static_cast<const QAbstractItemView&>(grid).sizeHintForColumn(column) ||
             width < header.sectionSizeHint(column))) {
            why += QStringLiteral("%1 cut at %2; ").arg(heading).arg(width);
        }
    }
    return why;
}

// Stands in for the main window: records the statements Show Data and Show Count open.
class TRecordingHost : public TChildWindowHost {
public:
    TRecordingHost() { SetChildWindowHost(this); }
    ~TRecordingHost() override { SetChildWindowHost(nullptr); }
    TChildWindow* OpenChildWindow(const std::function<TChildWindow*()>&, const QString&) override {
        return nullptr;
    }
    TQueryWindow* OpenQueryWithSql(const QString& sql) override {
        Statements << sql;
        return nullptr;
    }
    QStringList Statements;
};

}  // namespace

class ServerImportTest : public QObject {
    Q_OBJECT

    TDataOperator FData;
    QTemporaryDir FFolder;
    QString FOrders;

    std::string Query(const std::string& sql) {
        return FData.Server().QueryValue(sql).value_or("");
    }

    std::string Orders() {
        return Query(
            "SELECT string_agg(id || '|' || to_char(placed, 'YYYY-MM-DD') || '|' || "
            "coalesce(amount::text, ''), ',' ORDER BY id) FROM north.orders");
    }

    // How the rows of north.orders came since the last call: "COPY" or "INSERT" (mixed: both).
    std::string Arrivals() {
        const std::string how = Query("SELECT string_agg(DISTINCT how, '+') FROM north.arrivals");
        FData.ExecuteSql("TRUNCATE north.arrivals");
        return how;
    }

    // An import form as the main window opens it: the schemas and the tables listed.
    std::unique_ptr<TXlsLoadForm> NewForm() {
        auto form = std::make_unique<TXlsLoadForm>(FData);
        form->FillSchemaList(FData.GetSchemaList(), FData.GetDefaultSchema());
        form->LoadTableList();
        return form;
    }

    // A form with the orders sheet open (its first row the field names) and `table` chosen.
    std::unique_ptr<TXlsLoadForm> OrdersForm(const char* schema = "north",
                                             const char* table = "orders") {
        std::unique_ptr<TXlsLoadForm> form = NewForm();
        Find<QLineEdit>(form.get(), "edtFilenameEdit")->setText(FOrders);
        Find<QCheckBox>(form.get(), "chkHeader")->setChecked(true);
        Find<QComboBox>(form.get(), "cbbSchema")->setCurrentText(QString::fromUtf8(schema));
        Find<QComboBox>(form.get(), "cbbTable")->setCurrentText(QString::fromUtf8(table));
        return form;
    }

    // A wizard on page 2 with the orders sheet open (its first row the field names).
    void OrdersOnPage2(TImportWizard& wizard) {
        wizard.Start();
        wizard.Page1().edtFilename->SetFileName(FOrders);
        wizard.Page1().edtFilenameChange();
        if (!wizard.Page1().chkHeader->isChecked()) {
            wizard.Page1().chkHeader->click();
        }
        wizard.Page1().btnNext->click();
        QVERIFY(wizard.Page2().isVisible());
    }

private slots:
    void initTestCase() {
        // The load option lives in the user's settings: never the real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(UiPgServer().Running(), UiPgServer().Error.c_str());
        TNameValueList logon;
        logon.SetValue("database", UiPgServer().Uri);
        QVERIFY(FData.LogonWithParams(logon));
        QVERIFY(FData.IsServer());
        FOrders = FFolder.filePath(QStringLiteral("orders.xlsx"));
        WriteWorkbook(FOrders, kOrderRows);
    }

    void init() {
        FData.ExecuteSql(kSchemas);
        SetChosenLoadOption(TLoadOption::Copy);
    }

    // The schema box shows, starts on the server's default schema, and the table list follows
    // the schema chosen; on the form and on the wizard's page 2.
    void schemaBoxListsEachSchemasTables() {
        const QString defaultSchema = ToQString(FData.GetDefaultSchema());
        QVERIFY(!defaultSchema.isEmpty());
        const QStringList north{"arrivals", "depots", "orders"};
        const QStringList south{"Big Orders", "customers"};

        std::unique_ptr<TXlsLoadForm> form = NewForm();
        auto* schema = Find<QComboBox>(form.get(), "cbbSchema");
        const auto* table = Find<QComboBox>(form.get(), "cbbTable");
        QVERIFY(schema->isVisibleTo(form.get()));
        QVERIFY(Find<QLabel>(Find<QWidget>(form.get(), "pnlTable"), "lblSchema")
                    ->isVisibleTo(form.get()));
        QVERIFY(Items(schema).contains(QStringLiteral("north")));
        QVERIFY(Items(schema).contains(QStringLiteral("south")));
        QCOMPARE(schema->currentText(), defaultSchema);
        schema->setCurrentText(QStringLiteral("north"));
        QCOMPARE(Items(table), north);
        schema->setCurrentText(QStringLiteral("south"));
        QCOMPARE(Items(table), south);

        // The mapping follows the schema: the same table name in another schema is another
        // table (here none).
        std::unique_ptr<TXlsLoadForm> mapped = OrdersForm("south", "customers");
        auto* grid = Find<QTableView>(mapped.get(), "FieldGrid");
        QCOMPARE(CellTexts(*grid, TFieldMapModel::colField), (QStringList{"id", "name", "since"}));
        Find<QComboBox>(mapped.get(), "cbbSchema")->setCurrentText(QStringLiteral("north"));
        QCOMPARE(Find<QComboBox>(mapped.get(), "cbbTable")->currentText(),
                 QStringLiteral("customers"));
        QCOMPARE(CellTexts(*grid, TFieldMapModel::colField), (QStringList{"", "", ""}));
        QCOMPARE(mapped->CurrentSession().Schema, std::string("north"));

        TConfig dialect(FData);
        TImportWizard wizard(dialect);
        TSetTableDlg& page2 = wizard.Page2();
        QVERIFY(page2.cbbSchema->isVisibleTo(&page2));
        QVERIFY(page2.lblSchema->isVisibleTo(&page2));
        QCOMPARE(page2.cbbSchema->currentText(), defaultSchema);
        page2.cbbSchema->setCurrentText(QStringLiteral("north"));
        QCOMPARE(Items(page2.cbbTable), north);
        page2.cbbSchema->setCurrentText(QStringLiteral("south"));
        QCOMPARE(Items(page2.cbbTable), south);
    }

    // The Type column shows the server's type names and cannot be edited; the Date Format
    // column shows.
    void typeColumnShowsServerTypes() {
        std::unique_ptr<TXlsLoadForm> form = OrdersForm();
        auto* grid = Find<QTableView>(form.get(), "FieldGrid");
        QVERIFY(!grid->isColumnHidden(TFieldMapModel::colType));
        QVERIFY(!grid->isColumnHidden(TFieldMapModel::colDateFormat));
        QCOMPARE(CellTexts(*grid, TFieldMapModel::colField),
                 (QStringList{"id", "placed", "amount"}));
        QCOMPARE(CellTexts(*grid, TFieldMapModel::colType),
                 (QStringList{"integer", "date", "numeric(12,2)"}));
        const QModelIndex type = grid->model()->index(0, TFieldMapModel::colType);
        QVERIFY(!(grid->model()->flags(type) & Qt::ItemIsEditable));

        TConfig dialect(FData);
        TImportWizard wizard(dialect);
        OrdersOnPage2(wizard);
        TSetTableDlg& page2 = wizard.Page2();
        QVERIFY(!page2.FieldGrid->isColumnHidden(TFieldMapModel::colType));
        QVERIFY(!page2.FieldGrid->isColumnHidden(TFieldMapModel::colDateFormat));
        page2.cbbSchema->setCurrentText(QStringLiteral("south"));
        page2.cbbTable->setCurrentText(QStringLiteral("customers"));
        QCOMPARE(CellTexts(*page2.FieldGrid, TFieldMapModel::colType),
                 (QStringList{"integer", "character varying(40)", "timestamp without time zone"}));
        wizard.CloseWizardPages(2);
    }

    // At the default size every column of the mapping is in sight: on the form (NULLIF and Date
    // Format were behind a scroll), and readable on the wizard's page 2 (Table Field was a few
    // pixels wide, Type cut), which grows for it.
    void everyMappingColumnIsInSightAtTheDefaultSize() {
        std::unique_ptr<TXlsLoadForm> form = OrdersForm("south", "customers");
        form->resize(866, 545);  // maximized in the main window of 870 x 640
        form->show();
        auto* grid = Find<QTableView>(form.get(), "FieldGrid");
        QCOMPARE(CellTexts(*grid, TFieldMapModel::colType),
                 (QStringList{"integer", "character varying(40)", "timestamp without time zone"}));
        QVERIFY(form->width() <= 866);
        const QString formWhy = ColumnsOutOfSight(*grid, false);
        QVERIFY2(formWhy.isEmpty(), qPrintable(formWhy));

        TConfig dialect(FData);
        TImportWizard wizard(dialect);
        OrdersOnPage2(wizard);
        TSetTableDlg& page2 = wizard.Page2();
        page2.cbbSchema->setCurrentText(QStringLiteral("south"));
        page2.cbbTable->setCurrentText(QStringLiteral("customers"));
        const QString pageWhy = ColumnsOutOfSight(*page2.FieldGrid, true);
        QVERIFY2(pageWhy.isEmpty(), qPrintable(pageWhy));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(page2.geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(page2.x())
                                .arg(page2.y())
                                .arg(page2.width())
                                .arg(page2.height())));
        wizard.CloseWizardPages(2);
    }

    // The Date Format cell of a date field offers the dialect's formats and is preset from the
    // column's first data cell (31.12.2024); other fields offer none. Choosing a field by hand
    // proposes again. Import converts the texts into dates on the server.
    void dateFormatFromTheSampleReachesTheServer() {
        TCapturedMessages messages;
        std::unique_ptr<TXlsLoadForm> form = OrdersForm();
        auto* grid = Find<QTableView>(form.get(), "FieldGrid");
        QCOMPARE(CellTexts(*grid, TFieldMapModel::colDateFormat),
                 (QStringList{"", "DD.MM.YYYY", ""}));
        QCOMPARE(DropDown(*grid, 1, TFieldMapModel::colDateFormat),
                 ToQStringList(TPgDateFormatParser::CommonFormats()));
        QCOMPARE(DropDown(*grid, 0, TFieldMapModel::colDateFormat), QStringList());

        QAbstractItemModel& mapping = *grid->model();
        mapping.setData(mapping.index(1, TFieldMapModel::colField), QStringLiteral("amount"));
        QCOMPARE(CellTexts(*grid, TFieldMapModel::colDateFormat), (QStringList{"", "", ""}));
        mapping.setData(mapping.index(1, TFieldMapModel::colField), QStringLiteral("placed"));
        QCOMPARE(CellTexts(*grid, TFieldMapModel::colDateFormat),
                 (QStringList{"", "DD.MM.YYYY", ""}));
        QCOMPARE(form->CurrentSession().Fields.at(1).DateFormat, std::string("DD.MM.YYYY"));

        form->PressImport();
        QCOMPARE(form->LastOutcome(), TImportOutcome::Complete);
        QCOMPARE(messages.Messages, std::vector<std::string>());
        QCOMPARE(Orders(), std::string(kImportedOrders));
    }

    // The wizard: page 2 proposes the format, and page 4's run converts the texts.
    void wizardConvertsDatesOnTheServer() {
        TCapturedMessages messages;
        TConfig dialect(FData);
        TImportWizard wizard(dialect);
        OrdersOnPage2(wizard);
        TSetTableDlg& page2 = wizard.Page2();
        page2.cbbSchema->setCurrentText(QStringLiteral("north"));
        page2.cbbTable->setCurrentText(QStringLiteral("orders"));
        QCOMPARE(CellTexts(*page2.FieldGrid, TFieldMapModel::colDateFormat),
                 (QStringList{"", "DD.MM.YYYY", ""}));
        QCOMPARE(DropDown(*page2.FieldGrid, 1, TFieldMapModel::colDateFormat).size(),
                 static_cast<qsizetype>(TPgDateFormatParser::CommonFormats().size()));
        page2.btnNext->click();
        QCOMPARE(wizard.Session().Schema, std::string("north"));
        SetChosenLoadOption(TLoadOption::Insert);
        wizard.Page3().btnImport->click();
        QCOMPARE(wizard.Page4().memOutput->toPlainText(), QString());
        QCOMPARE(messages.Messages, std::vector<std::string>());
        QCOMPARE(Orders(), std::string(kImportedOrders));
        QCOMPARE(Arrivals(), std::string("INSERT"));
        wizard.CloseWizardPages(4);
    }

    // The Options menu's load option reaches the form's run, and the session the form saves
    // names it.
    void chosenLoadOptionReachesTheRunAndTheSession_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("copy") << static_cast<int>(TLoadOption::Copy) << "COPY"
                              << QByteArray("LoadOption=Copy\r\n");
        QTest::newRow("insert") << static_cast<int>(TLoadOption::Insert) << "INSERT"
                                << QByteArray("LoadOption=Insert\r\n");
    }
    void chosenLoadOptionReachesTheRunAndTheSession() {
        QFETCH(int, option);
        QFETCH(QString, how);
        QFETCH(QByteArray, key);
        SetChosenLoadOption(static_cast<TLoadOption>(option));
        std::unique_ptr<TXlsLoadForm> form = OrdersForm();
        form->PressImport();
        QCOMPARE(form->LastOutcome(), TImportOutcome::Complete);
        QCOMPARE(Orders(), std::string(kImportedOrders));
        QCOMPARE(ToQString(Arrivals()), how);

        TFileAnswers files;
        const QString session = FFolder.filePath(QStringLiteral("chosen.xlf"));
        files.Answers << session;
        form->FileMenu()->findChild<QAction*>(QStringLiteral("mniSave"))->trigger();
        const QByteArray text = ReadAll(session);
        QVERIFY2(text.contains(key), text.constData());
        QVERIFY(text.contains("Schema=north\r\n"));
        QVERIFY(text.contains("Table=orders\r\n"));
        QVERIFY(text.contains("placed*date*DD.MM.YYYY*NULL"));
    }

    // A session saved on the server, loaded into a new form: its schema, table, date format and
    // load option come back and the run repeats; a session that names no load option takes the
    // Options menu's.
    void savedSessionRunsAgain() {
        TFileAnswers files;
        const QString session = FFolder.filePath(QStringLiteral("again.xlf"));
        SetChosenLoadOption(TLoadOption::Insert);
        {
            std::unique_ptr<TXlsLoadForm> form = OrdersForm();
            files.Answers << session;
            form->FileMenu()->findChild<QAction*>(QStringLiteral("mniSave"))->trigger();
        }
        QVERIFY(ReadAll(session).contains("LoadOption=Insert\r\n"));

        // The session's own option wins over the menu's.
        SetChosenLoadOption(TLoadOption::Copy);
        std::unique_ptr<TXlsLoadForm> form = NewForm();
        form->LoadSession(session);
        QCOMPARE(Find<QComboBox>(form.get(), "cbbSchema")->currentText(), QStringLiteral("north"));
        QCOMPARE(Find<QComboBox>(form.get(), "cbbTable")->currentText(), QStringLiteral("orders"));
        QCOMPARE(form->MappedFields().at(1).DateFormat, std::string("DD.MM.YYYY"));
        form->PressImport();
        QCOMPARE(form->LastOutcome(), TImportOutcome::Complete);
        QCOMPARE(Orders(), std::string(kImportedOrders));
        QCOMPARE(Arrivals(), std::string("INSERT"));

        // Without a LoadOption key: the menu's.
        QByteArray text = ReadAll(session);
        text.replace("LoadOption=Insert\r\n", "");
        QFile out(session);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        out.close();
        FData.ExecuteSql("TRUNCATE north.orders");
        std::unique_ptr<TXlsLoadForm> other = NewForm();
        other->LoadSession(session);
        other->PressImport();
        QCOMPARE(other->LastOutcome(), TImportOutcome::Complete);
        QCOMPARE(Orders(), std::string(kImportedOrders));
        QCOMPARE(Arrivals(), std::string("COPY"));
    }

    // A session naming a schema the server does not list keeps it: the run fails naming the
    // table instead of writing into the default schema's table of that name.
    void sessionSchemaMissingOnTheServerIsKept() {
        TCapturedMessages messages;
        FData.ExecuteSql("CREATE TABLE " + FData.GetDefaultSchema() +
                         ".orders (id integer, placed date, amount numeric(12,2))");
        TFileAnswers files;
        const QString session = FFolder.filePath(QStringLiteral("gone.xlf"));
        {
            std::unique_ptr<TXlsLoadForm> form = OrdersForm();
            files.Answers << session;
            form->FileMenu()->findChild<QAction*>(QStringLiteral("mniSave"))->trigger();
        }
        FData.ExecuteSql("DROP SCHEMA north CASCADE");
        std::unique_ptr<TXlsLoadForm> form = NewForm();
        form->LoadSession(session);
        QCOMPARE(form->CurrentSession().Schema, std::string("north"));
        form->PressImport();
        QVERIFY(form->LastOutcome() != TImportOutcome::Complete);
        QCOMPARE(Query("SELECT count(*) FROM " + FData.GetDefaultSchema() + ".orders"),
                 std::string("0"));
        FData.ExecuteSql("DROP TABLE " + FData.GetDefaultSchema() + ".orders");
    }

    // Show Data and Show Count open the dialect's statements over the quoted schema and table;
    // the server runs them.
    void showDataAndCountQuoteTheSchema() {
        TRecordingHost host;
        std::unique_ptr<TXlsLoadForm> form = NewForm();
        Find<QComboBox>(form.get(), "cbbSchema")->setCurrentText(QStringLiteral("south"));
        Find<QComboBox>(form.get(), "cbbTable")->setCurrentText(QStringLiteral("Big Orders"));
        Find<QPushButton>(form.get(), "btnShowData")->click();
        Find<QPushButton>(form.get(), "btnShowCount")->click();
        QCOMPARE(host.Statements, (QStringList{"SELECT * FROM \"south\".\"Big Orders\"",
                                               "SELECT count(*) FROM \"south\".\"Big Orders\""}));
        QCOMPARE(Query(ToUtf8(host.Statements.at(1))), std::string("0"));
    }

    // A session saved by the form on the server runs again unattended: the program started with
    // the server's address, the session and a log.
    void savedSessionRunsUnattended() {
        TFileAnswers files;
        const QString session = FFolder.filePath(QStringLiteral("unattended.xlf"));
        {
            std::unique_ptr<TXlsLoadForm> form = OrdersForm();
            files.Answers << session;
            form->FileMenu()->findChild<QAction*>(QStringLiteral("mniSave"))->trigger();
        }
        const QString log = FFolder.filePath(QStringLiteral("unattended.log"));
        const TProgramRun run =
            Start(QStringLiteral(TAVRIO_PROGRAM),
                  {QStringLiteral("database=") + ToQString(UiPgServer().Uri),
                   QStringLiteral("session=") + session, QStringLiteral("logfile=") + log});
        QVERIFY(run.Finished);
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(Orders(), std::string(kImportedOrders));
        QCOMPARE(Arrivals(), std::string("COPY"));
    }

    // New starts the create-table dialog on the schema the form or the wizard shows; the table
    // made in another schema brings the schema box and the table list along.
    void newTableStartsOnTheChosenSchema() {
        TModalAnswers modal;
        QString startedOn;
        modal.Handlers[QStringLiteral("CreateTableDlg")] = [&](QDialog& shown) {
            auto& dialog = static_cast<TCreateTableDlg&>(shown);
            startedOn = dialog.GetSchema();
            dialog.SchemaList()->setCurrentText(QStringLiteral("north"));
            dialog.SetTableName(QStringLiteral("fresh"));
            dialog.OKBtnClick();
            return shown.result();
        };
        modal.Handlers[QStringLiteral("SqlMessageForm")] = [](QDialog&) { return 1; };
        std::unique_ptr<TXlsLoadForm> form = OrdersForm("south", "customers");
        Find<QPushButton>(form.get(), "btnNew")->click();
        QCOMPARE(startedOn, QStringLiteral("south"));
        QCOMPARE(Query("SELECT count(*) FROM pg_tables WHERE schemaname = 'north' AND "
                       "tablename = 'fresh'"),
                 std::string("1"));
        QCOMPARE(Find<QComboBox>(form.get(), "cbbSchema")->currentText(), QStringLiteral("north"));
        QVERIFY(Items(Find<QComboBox>(form.get(), "cbbTable")).contains(QStringLiteral("fresh")));
        QCOMPARE(Find<QComboBox>(form.get(), "cbbTable")->currentText(), QStringLiteral("fresh"));

        FData.ExecuteSql("DROP TABLE north.fresh");
        TConfig dialect(FData);
        TImportWizard wizard(dialect);
        OrdersOnPage2(wizard);
        TSetTableDlg& page2 = wizard.Page2();
        page2.cbbSchema->setCurrentText(QStringLiteral("south"));
        page2.btnNew->click();
        QCOMPARE(startedOn, QStringLiteral("south"));
        QCOMPARE(page2.cbbSchema->currentText(), QStringLiteral("north"));
        QCOMPARE(page2.cbbTable->currentText(), QStringLiteral("fresh"));
        wizard.CloseWizardPages(2);
    }

    void cleanupTestCase() {
        FData.ExecuteSql(
            "DROP SCHEMA IF EXISTS north CASCADE; DROP SCHEMA IF EXISTS south CASCADE");
    }
};

TAVRIO_UI_TEST_MAIN(ServerImportTest)
#include "ServerImportTest.moc"
