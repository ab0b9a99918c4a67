// What the user sees of the data operator's failures: the operator raises, the windows show.
#include <QComboBox>
#include <exception>

#include "database/DataOperator.h"
#include "support/UiTestSupport.h"
#include "ui/common/QtText.h"
#include "ui/database/DataOperatorUi.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/query/SqlForm.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

TNameValueList DatabaseParams(const QString& file) {
    TNameValueList params;
    params.SetValue("database", ToUtf8(file));
    return params;
}

// A logon dialog that opens the file it was given, or nothing (a cancel).
class TFakeLogonDialog : public TLogonDialog {
public:
    explicit TFakeLogonDialog(TDataOperator& data) : Data(data) { SetLogonDialogService(this); }
    ~TFakeLogonDialog() override { SetLogonDialogService(nullptr); }
    void ShowLogon() override {
        ++Shown;
        if (!File.isEmpty()) {
            Data.LogonWithParams(DatabaseParams(File));
        }
    }
    TDataOperator& Data;
    QString File;
    int Shown = 0;
};

}  // namespace

class DataOperatorUiTest : public QObject {
    Q_OBJECT

    TDataOperator FData;
    QTemporaryDir FDir;

    QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }

private slots:
    void cleanup() { FData.Logoff(); }

    void logonAsksTheLogonDialog() {
        FData.CreateMdbFile(ToUtf8(Path("a.mdb")), "", "");
        // Without a logon dialog nothing is asked and nothing opens.
        QVERIFY(!LogonWithDialog(FData));
        TFakeLogonDialog dialog(FData);
        QVERIFY(!LogonWithDialog(FData));
        dialog.File = Path("a.mdb");
        QVERIFY(LogonWithDialog(FData));
        QCOMPARE(dialog.Shown, 2);
        QVERIFY(FData.IsConnected());
    }

    // The table list as `where` shows it: the list itself, an import form's Table box, a query
    // window's table completion.
    QStringList TablesIn(const QString& where) {
        if (where == QStringLiteral("import form")) {
            TXlsLoadForm form(FData);
            form.LoadTableList();
            return Items(form.findChild<QComboBox*>(QStringLiteral("cbbTable")));
        }
        if (where == QStringLiteral("query window")) {
            TSqlForm form(FData);
            form.show();
            form.TableCompletionExecute();
            return form.CompletionItems();
        }
        return ToQStringList(ListTables(FData, ""));
    }

    // A table list that fails (no connection) shows the provider's text once in a message box,
    // wherever it is asked for, and leaves the list empty.
    void aFailingTableListIsShownAndEmpty_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("list") << QStringLiteral("list");
        QTest::newRow("import form") << QStringLiteral("import form");
        QTest::newRow("query window") << QStringLiteral("query window");
    }
    void aFailingTableListIsShownAndEmpty() {
        QFETCH(QString, where);
        TCapturedMessages messages;
        QStringList listed;
        try {
            listed = TablesIn(where);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(listed.isEmpty());
        QCOMPARE(messages.Messages.size(), std::size_t{1});
        QVERIFY(!messages.Messages[0].empty());
        QVERIFY(messages.Notices.empty());

        // Logged on, the same list names the tables and shows nothing.
        const QString file = Path("tables.mdb");
        QFile::remove(file);
        FData.CreateMdbFile(ToUtf8(file), "", "");
        FData.LogonWithParams(DatabaseParams(file));
        FData.ExecuteSql("create table [Orders] ([ID] Long)");
        QCOMPARE(TablesIn(where), QStringList{QStringLiteral("Orders")});
        QCOMPARE(messages.Messages.size(), std::size_t{1});
    }

    // A file that cannot be made: .accdb (exactly) shows the provider notice, anything else a
    // message box, with the provider's text naming the file; the answer is false.
    void aFailedCreationIsShownAsItsExtensionSays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("notice");
        QTest::newRow("mdb over a file") << "exists.mdb" << false;
        QTest::newRow("accdb over a file") << "exists.accdb" << true;
        QTest::newRow("ACCDB over a file") << "exists.ACCDB" << false;
        QTest::newRow("mdb in a missing folder") << "no/such.mdb" << false;
        QTest::newRow("accdb in a missing folder") << "no/such.accdb" << true;
    }
    void aFailedCreationIsShownAsItsExtensionSays() {
        QFETCH(QString, name);
        QFETCH(bool, notice);
        const QString file = FDir.filePath(name);
        if (name.startsWith(QStringLiteral("exists"))) {
            QFile existing(file);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("precious");
        }
        TCapturedMessages messages;
        QVERIFY(!CreateDatabaseFile(FData, ToUtf8(file), "", ""));
        const std::vector<std::string>& shown = notice ? messages.Notices : messages.Messages;
        const std::vector<std::string>& silent = notice ? messages.Messages : messages.Notices;
        QCOMPARE(shown.size(), std::size_t{1});
        QVERIFY2(QString::fromStdString(shown[0]).contains(file), shown[0].c_str());
        QVERIFY(silent.empty());
        if (QFile::exists(file)) {
            QCOMPARE(ReadAll(file), QByteArray("precious"));
        }
    }

    void aCreatedFileIsShownNothing() {
        TCapturedMessages messages;
        for (const char* name : {"made.mdb", "made.accdb"}) {
            QVERIFY(CreateDatabaseFile(FData, ToUtf8(Path(name)), "", ""));
            QVERIFY(QFile::exists(Path(name)));
        }
        QVERIFY(messages.Messages.empty() && messages.Notices.empty());
    }
};

TAVRIO_UI_TEST_MAIN(DataOperatorUiTest)
#include "DataOperatorUiTest.moc"
