// The create-table dialog over a real database: validation order, the type and key rules of
// the grid, and creation through the table creator with the SQL message window.
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "database/DataOperator.h"
#include "database/PgTableCreator.h"
#include "database/TableCreator.h"
#include "database/postgres/PgConnection.h"
#include "support/UiPgServer.h"
#include "support/UiTestSupport.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/database/SqlMessageForm.h"
#include "ui/database/UiDatabase.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

using Col = TCreateTableDlg::TColumn;

// Proposed columns for the dialog, each given the type "Text(255)", as a caller would pass them to
// SetColumns before FillGrid.
TNameValueList Proposal(const QStringList& names) {
    TNameValueList columns;
    for (const QString& name : names) {
        columns.SetValue(ToUtf8(name), "Text(255)");
    }
    return columns;
}

// True unless the dialog has greyed the cell out.
bool Enabled(QTableWidget* grid, int row, int column) {
    return grid->item(row, column)->flags().testFlag(Qt::ItemIsEnabled);
}

// Changes a check box as a click would; the dialog's reactions, such as the key moving, follow
// from this change alone.
void Check(QTableWidget* grid, int row, int column, bool on) {
    grid->item(row, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool Checked(QTableWidget* grid, int row, int column) {
    return grid->item(row, column)->checkState() == Qt::Checked;
}

}  // namespace

// Qt Test runs each private slot as one test case. TAVRIO_UI_TEST_MAIN builds the runner, and the
// moc include at the end supplies the Q_OBJECT code for a class declared in this .cpp.
class CreateTableDlgTest : public QObject {
    Q_OBJECT

private slots:
    void fillGridProposesDefaultTypes() {
        TAccessTableCreator creator;
        TCreateTableDlg dialog;
        dialog.SetCreator(&creator);
        // A repeated name keeps one entry at its first place.
        dialog.SetColumns(Proposal({"Code", "Field_2", "code"}));
        dialog.FillGrid();
        QTableWidget* grid = dialog.Grid();
        // One row per kept name, each with the proposed type, index "No" and both boxes clear.
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, Col::colName)->text(), QStringLiteral("Code"));
        QCOMPARE(grid->item(1, Col::colName)->text(), QStringLiteral("Field_2"));
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(grid->item(row, Col::colDataType)->text(), QStringLiteral("Text(255)"));
            QCOMPARE(grid->item(row, Col::colIndex)->text(), QStringLiteral("No"));
            QVERIFY(!Checked(grid, row, Col::colNotNull));
            QVERIFY(!Checked(grid, row, Col::colPrimaryKey));
        }
        // An empty proposal refills the grid with no rows, so FillGrid replaces rows rather than
        // adding to them.
        dialog.SetColumns(TNameValueList());
        dialog.FillGrid();
        QCOMPARE(grid->rowCount(), 0);
    }

    void validationMessagesInOrder() {
        // TCapturedMessages gathers message boxes as text instead of showing them, so the order of
        // refusals can be compared at the end.
        TCapturedMessages messages;
        TAccessTableCreator creator;
        TCreateTableDlg dialog;
        dialog.SetCreator(&creator);
        QTableWidget* grid = dialog.Grid();

        // A name of only blanks counts as no name.
        dialog.SetTableName(QStringLiteral("   "));
        dialog.SetColumns(TNameValueList());
        dialog.FillGrid();
        dialog.OKBtnClick();
        dialog.SetTableName(QStringLiteral("T"));
        dialog.OKBtnClick();

        dialog.SetColumns(Proposal({"A", "B", "C-D", "E"}));
        dialog.FillGrid();
        // Rows in messages count from 1, and the current cell moves to the cell at fault: here row
        // 1 (shown as "Row: 2"), in the name column.
        grid->item(1, Col::colName)->setText(QString());
        dialog.OKBtnClick();
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(grid->currentColumn(), int(Col::colName));
        grid->item(1, Col::colName)->setText(QStringLiteral("B"));
        dialog.OKBtnClick();
        QCOMPARE(grid->currentRow(), 2);
        // Each click reports one fault: for "C(D)." only "(" is named, not ".".
        grid->item(2, Col::colName)->setText(QStringLiteral("C(D)."));
        dialog.OKBtnClick();
        grid->item(2, Col::colName)->setText(QStringLiteral("C"));
        grid->item(3, Col::colDataType)->setText(QString());
        dialog.OKBtnClick();
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(grid->currentColumn(), int(Col::colDataType));

        const std::vector<std::string> expected = {
            "Please input Table Name",
            "No Column, Please add",
            "Please input Column Name, Row: 2",
            "Column Name can not contain char \" - \", Row: 3",
            "Column Name can not contain char \" ( \", Row: 3",
            "Please select Data Type, Row: 4",
        };
        QCOMPARE(messages.Messages, expected);
        // Every click was refused, so no table was made.
        QVERIFY(!dialog.Created());
    }

    void memoGreysIndexAndKey() {
        TAccessTableCreator creator;
        TCreateTableDlg dialog;
        dialog.SetCreator(&creator);
        dialog.SetColumns(Proposal({"Notes"}));
        dialog.FillGrid();
        QTableWidget* grid = dialog.Grid();
        // Index is set to Yes before the type changes, to show that greying out keeps the value;
        // "memo" in lower case is matched.
        grid->item(0, Col::colIndex)->setText(QStringLiteral("Yes"));
        grid->item(0, Col::colDataType)->setText(QStringLiteral("memo"));
        QVERIFY(!Enabled(grid, 0, Col::colIndex));
        QVERIFY(!Enabled(grid, 0, Col::colPrimaryKey));
        QCOMPARE(grid->item(0, Col::colIndex)->text(), QStringLiteral("Yes"));  // values stay
        grid->item(0, Col::colDataType)->setText(QStringLiteral("Text(255)"));
        QVERIFY(Enabled(grid, 0, Col::colIndex));
        QVERIFY(Enabled(grid, 0, Col::colPrimaryKey));
    }

    void primaryKeyMovesAndTicksNotNull() {
        TAccessTableCreator creator;
        TCreateTableDlg dialog;
        dialog.SetCreator(&creator);
        dialog.SetColumns(Proposal({"A", "B", "C"}));
        dialog.FillGrid();
        QTableWidget* grid = dialog.Grid();
        // Ticking a key also ticks not-null on that row.
        Check(grid, 0, Col::colPrimaryKey, true);
        QVERIFY(Checked(grid, 0, Col::colNotNull));
        // Only one row holds the key: ticking row 1 clears row 0's key, while row 0's not-null
        // stays ticked.
        Check(grid, 1, Col::colPrimaryKey, true);
        QVERIFY(!Checked(grid, 0, Col::colPrimaryKey));
        QVERIFY(Checked(grid, 0, Col::colNotNull));
        QVERIFY(Checked(grid, 1, Col::colPrimaryKey));
        QVERIFY(Checked(grid, 1, Col::colNotNull));
        QVERIFY(!Checked(grid, 2, Col::colNotNull));
    }

    void insertDeleteAndDownArrowAddRows() {
        TAccessTableCreator creator;
        TCreateTableDlg dialog;
        dialog.SetCreator(&creator);
        dialog.SetColumns(Proposal({"A", "B"}));
        dialog.FillGrid();
        QTableWidget* grid = dialog.Grid();
        grid->setCurrentCell(1, 0);
        // Insert puts an empty row above the current row, pushing "B" down to row 2.
        dialog.btnInsertClick();
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(1, Col::colName)->text(), QString());
        QCOMPARE(grid->item(2, Col::colName)->text(), QStringLiteral("B"));
        // Delete removes the current row, leaving two rows again.
        dialog.btnDeleteClick();
        QCOMPARE(grid->rowCount(), 2);
        grid->setCurrentCell(1, 0);
        // Down arrow on the last row appends a row and moves to it.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->currentRow(), 2);
    }

    void createsTheTableAndShowsTheStatements() {
        // The whole path over a database: the dialog builds statements through
        // TAccessTableCreator, runs them through the data operator, and shows the result in the
        // SQL message window.
        TDataOperator data;
        TUiDatabase database(data);
        TCapturedMessages messages;
        TModalAnswers modal;
        QString shownMessage;
        QString shownSql;
        // TModalAnswers answers modal windows by name instead of showing them. This handler
        // records what the window would show and closes it as Accepted.
        modal.Handlers[QStringLiteral("SqlMessageForm")] = [&](QDialog& window) {
            auto& form = static_cast<TSqlMessageForm&>(window);
            shownMessage = form.Message();
            shownSql = form.Sql();
            return int(QDialog::Accepted);
        };
        TAccessTableCreator creator;
        creator.SetOperator(&data);
        TCreateTableDlg dialog;
        dialog.SetCreator(&creator);
        dialog.SetTableName(QStringLiteral("Made Here"));
        dialog.SetColumns(Proposal({"ID", "Name", "Notes", " "}));
        dialog.FillGrid();
        QTableWidget* grid = dialog.Grid();
        grid->item(0, Col::colDataType)->setText(QStringLiteral("Number"));
        // Ticking the key on the Number column makes ID the primary key; Name gets a unique index
        // through the index column.
        Check(grid, 0, Col::colPrimaryKey, true);
        grid->item(1, Col::colIndex)->setText(QStringLiteral("Yes (Unique)"));
        grid->item(2, Col::colDataType)->setText(QStringLiteral("Memo"));
        grid->item(2, Col::colIndex)->setText(QString());  // the empty entry: no index
        dialog.OKBtnClick();

        QVERIFY(messages.Messages.empty());  // a name of blanks passes validation
        QVERIFY(dialog.Created());
        QCOMPARE(shownMessage, QStringLiteral("Table created."));
        // Names are bracketed in the statement, so the space in "Made Here" is kept.
        QVERIFY(shownSql.startsWith(QStringLiteral("create table [Made Here]")));
        QVERIFY(shownSql.contains(QStringLiteral("create unique index idx_Name")));
        QVERIFY(!shownSql.contains(QStringLiteral("idx_Notes")));
        const TNameValueList fields = data.GetFieldTypes("", "Made Here");
        // Four fields: the column named with a blank was created too.
        QCOMPARE(fields.Count(), std::size_t{4});
        QCOMPARE(fields.Name(0), std::string("ID"));

        // The same table again fails: the message window says why and the dialog stays open.
        dialog.show();
        dialog.OKBtnClick();
        QVERIFY(!dialog.Created());
        QVERIFY(shownMessage.startsWith(QStringLiteral("Table create failed: \r\n")));
        // The prefix is 23 characters, so this requires a reason of at least two characters after
        // it.
        QVERIFY(shownMessage.size() > 24);
        QVERIFY(dialog.isVisible());
        // One window per click: one for the success and one for the failure.
        QCOMPARE(modal.Shown.count(QStringLiteral("SqlMessageForm")), 2);
    }

    // The dialog is not shown for a database that cannot hold the table: a message says why.
    void aReadOnlyDatabaseIsRefusedBeforeTheDialogShows() {
        TDataOperator data;
        TUiDatabase database(data);
        // The database is opened for reading only, and Execute turns that down before showing
        // anything.
        database.LogonReadOnly();
        TCapturedMessages messages;
        TModalAnswers modal;
        TAccessTableCreator creator;
        creator.SetOperator(&data);
        TCreateTableDlg dialog;
        dialog.SetCreator(&creator);
        dialog.SetTableName(QStringLiteral("Made Here"));
        dialog.SetColumns(Proposal({"ID"}));
        dialog.FillGrid();
        // Execute returns false, and no modal window was shown.
        QVERIFY(!dialog.Execute());
        QVERIFY(!dialog.Created());
        QVERIFY(modal.Shown.isEmpty());
        QCOMPARE(messages.Messages,
                 std::vector<std::string>{"The database \"" + ToUtf8(database.File()) +
                                          "\" is read-only."});
        // No table exists afterwards, so nothing reached the database.
        QVERIFY(data.GetTableList("").empty());
    }

    // On a server: the server's types and default type, the schemas with the default chosen, and
    // the table made in the schema chosen, with its primary key. On a file no schema shows.
    void onAServerTheTableLandsInTheChosenSchema() {
        {
            // With a file creator the schema box stays hidden and GetSchema is empty. This is
            // checked before the server is needed, so this part runs even when the rest is
            // skipped.
            TAccessTableCreator fileCreator;
            TCreateTableDlg dialog;
            dialog.SetCreator(&fileCreator);
            dialog.FillGrid();
            QVERIFY(!Find<QComboBox>(&dialog, "cbSchema")->isVisibleTo(&dialog));
            QVERIFY(dialog.GetSchema().isEmpty());
        }
        const auto& server = UiPgServer();
        if (!server.Running()) {
            // Without a test server the rest is skipped, with the server's error given as the
            // reason.
            QSKIP(qPrintable(QStringLiteral("no test server: ") + ToQString(server.Error)));
        }
        TDataOperator data;
        TNameValueList params;
        params.SetValue("database", server.Uri);
        QVERIFY(data.LogonWithParams(params));
        // A fresh schema on each run, so tables left by an earlier run cannot affect the checks.
        data.ExecuteSql("DROP SCHEMA IF EXISTS made_here CASCADE; CREATE SCHEMA made_here");

        TCapturedMessages messages;
        TModalAnswers modal;
        QString shownMessage;
        modal.Handlers[QStringLiteral("SqlMessageForm")] = [&](QDialog& window) {
            shownMessage = static_cast<TSqlMessageForm&>(window).Message();
            return int(QDialog::Accepted);
        };
        TPgTableCreator creator;
        creator.SetOperator(&data);
        TCreateTableDlg dialog;
        dialog.SetCreator(&creator);
        dialog.SetTableName(QStringLiteral("People"));
        dialog.SetColumns(Proposal({"ID", "Name"}));
        dialog.FillGrid();
        auto* schemas = Find<QComboBox>(&dialog, "cbSchema");
        QVERIFY(schemas->isVisibleTo(&dialog));
        QVERIFY(schemas->findText(QStringLiteral("made_here")) >= 0);
        // Before any SetSchema, the box shows the connection's default schema, and the grid's type
        // is the creator's default type.
        QCOMPARE(schemas->currentText(), ToQString(data.GetDefaultSchema()));
        QTableWidget* grid = dialog.Grid();
        QCOMPARE(grid->item(0, Col::colDataType)->text(), ToQString(creator.DefaultDataType()));

        // A schema named by the caller is chosen when the list is filled again.
        dialog.SetSchema(QStringLiteral("made_here"));
        dialog.FillGrid();
        QCOMPARE(dialog.GetSchema(), QStringLiteral("made_here"));
        // With the key ticked, this integer column becomes the primary key checked below.
        grid->item(0, Col::colDataType)->setText(QStringLiteral("integer"));
        Check(grid, 0, Col::colPrimaryKey, true);
        dialog.OKBtnClick();
        QVERIFY2(dialog.Created(), qPrintable(shownMessage));
        QVERIFY(messages.Messages.empty());
        // The table is in made_here and not in public.
        QCOMPARE(data.GetTableList("made_here"), std::vector<std::string>{"People"});
        const std::vector<std::string> inPublic = data.GetTableList("public");
        QVERIFY(std::find(inPublic.begin(), inPublic.end(), "People") == inPublic.end());
        // Reads the primary key columns from information_schema, which must be exactly ID.
        QCOMPARE(data.Server().QueryValue(
                     "SELECT string_agg(k.column_name, ',') FROM "
                     "information_schema.table_constraints c JOIN "
                     "information_schema.key_column_usage k USING (constraint_schema, "
                     "constraint_name) WHERE c.table_schema = 'made_here' AND c.table_name = "
                     "'People' AND c.constraint_type = 'PRIMARY KEY'"),
                 std::optional<std::string>("ID"));
        // Removes the schema and the table in it.
        data.ExecuteSql("DROP SCHEMA made_here CASCADE");
    }

    void everyControlIsNamed() {
        TCreateTableDlg dialog;
        // Each control that can take focus and is visible must have an accessible name. Scroll
        // bars and the parts of header views are left out, and a failure names the object and its
        // class.
        for (QWidget* child : dialog.findChildren<QWidget*>()) {
            if (child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(&dialog) &&
                !child->inherits("QScrollBar") && !child->parent()->inherits("QHeaderView")) {
                QVERIFY2(!child->accessibleName().isEmpty(),
                         qPrintable(child->objectName() + " " + child->metaObject()->className()));
            }
        }
    }
};

TAVRIO_UI_TEST_MAIN(CreateTableDlgTest)
#include "CreateTableDlgTest.moc"
