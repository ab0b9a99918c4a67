// The unattended run inside the program: arguments, logon, the session checks, that no import
// form is opened, and the exit codes. The import form is a fake here that records what it is
// asked; CommandLineProgramTest runs the real program.
#include <QDialog>
#include <QTemporaryDir>

#include "database/DataOperator.h"
#include "database/provider/Connection.h"
#include "platform/UiServices.h"
#include "support/ReadOnlyAccess.h"
#include "support/UiTestSupport.h"
#include "ui/common/ChildWindow.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/QtText.h"
#include "ui/shell/CommandLine.h"
#include "ui/shell/MainForm.h"

using namespace tavrio;
using uitest::LogLines;

namespace {

// What the fake form was asked, in order (an unattended run must ask it nothing).
struct TFormScript {
    // Each override of the fake appends one entry. An empty list after a run shows that no form
    // method was reached.
    QStringList Calls;
};
// Global because the factory set in initTestCase is a lambda without captures. init resets it
// before each slot.
TFormScript gScript;

// Stands in for the import form. Its overrides only record the call, so any use of the form shows
// up as an entry in gScript.
class TFakeImportForm : public TImportWindow {
public:
    void FillSchemaList(const std::vector<std::string>&, const std::string&) override {
        gScript.Calls << QStringLiteral("FillSchemaList");
    }
    void LoadTableList() override { gScript.Calls << QStringLiteral("LoadTableList"); }
    void LoadSession(const QString& fileName) override {
        gScript.Calls << QStringLiteral("LoadSession ") + fileName;
    }
};

}  // namespace

// Calls RunCommandLine inside the test process on FData, so after a run the test can read FData's
// connection state directly.
class TCommandLineTest : public QObject {
    Q_OBJECT

    // The test's data operator: the main window and the run of every test work on it.
    TDataOperator FData;
    QTemporaryDir FFolder;
    QString FDatabase;
    // A session holding only a table name, enough to pass the existence check.
    QString FSession;
    QString FLog;

    QString Path(const char* name) const { return FFolder.filePath(QString::fromLatin1(name)); }

    // Builds a new main form on FData for each call and destroys it on return, while FData keeps
    // any connection the run made. No value means the arguments ask for no unattended run and the
    // program goes on interactively; otherwise the value is the exit code.
    std::optional<int> Run(const QStringList& arguments) {
        TMainForm mainForm(FData, false);
        return RunCommandLine(FData, mainForm, arguments);
    }

private slots:
    void initTestCase() {
        // Set before any run, so any import window a run asks the shell for is the recording fake.
        ChildWindowClasses().ImportWindow = [](TDataOperator&) { return new TFakeImportForm; };
        FDatabase = Path("shop.mdb");
        FSession = Path("orders.xlf");
        FLog = Path("orders.log");
        FData.CreateMdbFile(ToUtf8(FDatabase), "", "");
        QFile session(FSession);
        QVERIFY(session.open(QIODevice::WriteOnly));
        // The file is closed when session leaves scope at the end of this slot.
        session.write("[Load]\r\nTable=Orders\r\n");
    }

    void init() {
        gScript = TFormScript();
        QFile::remove(FLog);
        // A run can leave FData connected, as providerFollowsTheExtension checks, so each slot
        // must start logged off.
        FData.Logoff();
    }

    void argumentsFollowTheirRules() {
        // Names match in any case, and values are trimmed of spaces and tabs. The first entry of a
        // name wins, so session gives a.xlf rather than b.xlf.
        const TCommandLineArguments args({QStringLiteral("SESSION= a.xlf "),
                                          QStringLiteral("session=b.xlf"),
                                          QStringLiteral("LogFile=\t run.log"),
                                          QStringLiteral("database"),
                                          QStringLiteral("Database="),
                                          QStringLiteral("database=late.mdb"),
                                          QStringLiteral("colour=blue")});
        QCOMPARE(args.Value("session"), std::string("a.xlf"));
        QCOMPARE(args.Value("logfile"), std::string("run.log"));
        // An empty first value still wins: the logon fails as with no database.
        QVERIFY(args.Has("database"));
        QCOMPARE(args.Value("database"), std::string());
        // Unknown names are kept along with their values.
        QCOMPARE(args.Value("colour"), std::string("blue"));
        // A database name among the arguments is enough for a run.
        QVERIFY(args.NamesARun());
        QVERIFY(!args.WantsHelp());

        QVERIFY(TCommandLineArguments({QStringLiteral("help=1")}).WantsHelp());
        QVERIFY(TCommandLineArguments({QStringLiteral("--help")}).WantsHelp());
        // Only an unknown name and a bare word, so there is no run.
        QVERIFY(!TCommandLineArguments({QStringLiteral("colour=blue"), QStringLiteral("x")})
                     .NamesARun());
    }

    void noArgumentsGoOnInteractively() { QVERIFY(!Run({}).has_value()); }

    // The reject workbook, Check, Resume and another workbook reach the run's request; a switch
    // with a value it does not take runs nothing.
    void runArgumentsReachTheRequest() {
        // Here too names match in any case and values are trimmed. Resume=YES turns Resume on,
        // just as check=1 turns Check on.
        const TSessionRunRequest request = RunRequestFrom(TCommandLineArguments(
            {QStringLiteral("session=s.xlf"), QStringLiteral("logfile=s.log"),
             QStringLiteral("DATA= mended.xlsx "), QStringLiteral("rejects=failed.xlsx"),
             QStringLiteral("check=1"), QStringLiteral("Resume=YES")}));
        QCOMPARE(request.SessionFile, std::string("s.xlf"));
        QCOMPARE(request.LogFile, std::string("s.log"));
        QCOMPARE(request.DataFile, std::string("mended.xlsx"));
        QCOMPARE(request.RejectsFile, std::string("failed.xlsx"));
        QVERIFY(request.Check);
        QVERIFY(request.Resume);

        const TSessionRunRequest plain =
            RunRequestFrom(TCommandLineArguments({QStringLiteral("check=0")}));
        // check=0 leaves Check off, and any name not given leaves its field empty.
        QVERIFY(!plain.Check && !plain.Resume);
        QVERIFY(plain.DataFile.empty() && plain.RejectsFile.empty());

        // A switch with a value it does not take is refused with exit code 2 and one log line
        // saying how to give it. This happens before any logon, as IsConnected below shows.
        QCOMPARE(Run({QStringLiteral("database=") + FDatabase, QStringLiteral("check=maybe"),
                      QStringLiteral("session=") + FSession, QStringLiteral("logfile=") + FLog}),
                 std::optional<int>(2));
        QCOMPARE(LogLines(FLog), QStringList{QStringLiteral(
                                     "check=maybe: give check=1 to turn it on, or leave it out.")});
        QVERIFY(!FData.IsConnected());
    }


    // The session runs through the same runner as tavrio-cli run, without an import form; the
    // import's lines reach the log file and the exit code follows the run.
    void sessionRunsWithoutAnImportForm() {
        const QString database = Path("people.mdb");
        // The database and its People table are made and then logged off, so the run has to log on
        // by itself.
        FData.CreateMdbFile(ToUtf8(database), "", "");
        QVERIFY(FData.LogonWithParams([&] {
            TNameValueList logon;
            logon.SetValue("database", ToUtf8(database));
            return logon;
        }()));
        FData.Connection().Execute(
            "create table [People] ([ID] Long, [Full Name] Text(50), [Born] DateTime, "
            "[Salary] Currency, [Active] YesNo, [Code] Text(10))");
        FData.Logoff();
        const QString session = uitest::SourceFile("examples/demo.xlf");
        const auto result =
            Run({QStringLiteral("database=") + database, QStringLiteral("Session=") + session,
                 QStringLiteral("logfile=") + FLog});
        QCOMPARE(result, std::optional<int>(0));
        // The whole session ran without a single call on the import form.
        QVERIFY(gScript.Calls.isEmpty());
        const QStringList lines = LogLines(FLog);
        QCOMPARE(lines.value(0), QStringLiteral("Start Load"));
        QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("End Load"));
    }

    // A database the user cannot write: logged on, the run is refused before its log begins.
    void aReadOnlyDatabaseIsRefusedBeforeAnyRow() {
        const QString database = Path("readonly.mdb");
        FData.CreateMdbFile(ToUtf8(database), "", "");
        QVERIFY(FData.LogonWithParams([&] {
            TNameValueList logon;
            logon.SetValue("database", ToUtf8(database));
            return logon;
        }()));
        FData.Connection().Execute(
            "create table [People] ([ID] Long, [Full Name] Text(50), [Born] DateTime, "
            "[Salary] Currency, [Active] YesNo, [Code] Text(10))");
        FData.Logoff();
        // Held until the end of the slot, so the run below meets this database as one the user
        // cannot write.
        const tavrio::testing::TDeniedWrites denied({ToUtf8(database)});
        const auto result =
            Run({QStringLiteral("database=") + database,
                 QStringLiteral("session=") + uitest::SourceFile("examples/demo.xlf"),
                 QStringLiteral("logfile=") + FLog});
        QCOMPARE(result, std::optional<int>(2));
        QVERIFY(gScript.Calls.isEmpty());
        // The only line, so the refusal comes before "Start Load" is written.
        QCOMPARE(LogLines(FLog),
                 QStringList{QStringLiteral("The database \"%1\" is read-only.").arg(database)});
    }

    // What the runner refuses is refused before any row, in the log, with exit code 2.
    void aSessionThatDoesNotFitIsRefused() {
        const QString session = Path("nope.xlf");
        QFile file(session);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The sheet named here does not exist in the demo workbook.
        file.write("[Load]\r\nDataFile=" + uitest::SourceFile("examples/demo.xls").toUtf8() +
                   "\r\nSheet=Nope\r\nTable=People\r\n");
        // Closed so the text is on disk before the run reads it.
        file.close();
        const auto result =
            Run({QStringLiteral("database=") + FDatabase, QStringLiteral("session=") + session,
                 QStringLiteral("logfile=") + FLog});
        QCOMPARE(result, std::optional<int>(2));
        QVERIFY(gScript.Calls.isEmpty());
        const QStringList lines = LogLines(FLog);
        // One line, so the run is refused before any row and before "Start Load".
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral("has no sheet \"Nope\"")), qPrintable(lines[0]));
    }

    // The failure table: what is logged (each line holding the text given), and that no form
    // is opened.
    void failuresBeforeTheForm_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("exitCode");
        const QString log = QStringLiteral("logfile=") + FLog;
        const QString db = QStringLiteral("database=") + FDatabase;
        // No database is given: two lines follow, the first mentioning database, then the logon
        // failure.
        QTest::newRow("no database") << QStringList{log, QStringLiteral("session=") + FSession}
                                     << QStringList{QStringLiteral("database"),
                                                    QStringLiteral("can not logon database.")}
                                     << 2;
        const QString missingDb = Path("missing.mdb");
        // A database path that does not exist fails the logon the same way, even without a
        // session.
        QTest::newRow("database missing")
            << QStringList{QStringLiteral("database=") + missingDb, log}
            << QStringList{QStringLiteral("missing.mdb"),
                           QStringLiteral("can not logon database.")}
            << 2;
        QTest::newRow("session missing")
            << QStringList{db, log, QStringLiteral("session=") + Path("none.xlf")}
            << QStringList{QStringLiteral("session file: ") + Path("none.xlf") +
                           QStringLiteral(" not exists.")}
            << 2;
        // A logon with nothing to run logs no line and ends with 0.
        QTest::newRow("only database and log") << QStringList{db, log} << QStringList{} << 0;
    }
    void failuresBeforeTheForm() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        QFETCH(int, exitCode);
        QCOMPARE(Run(arguments), std::optional<int>(exitCode));
        const QStringList logged = LogLines(FLog);
        // The sizes are compared first so that logged[i] below is in range. Each expected text
        // only has to appear somewhere inside its line.
        QCOMPARE(logged.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(logged[i].contains(lines[i]), qPrintable(logged[i]));
        }
        QVERIFY(gScript.Calls.isEmpty());
    }

    // .accdb exactly chooses the newer provider; .ACCDB and .mdb the older one.
    void providerFollowsTheExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("provider");
        // Only the exact lower-case .accdb chooses the newer provider. The upper-case row and .mdb
        // get the older one.
        QTest::newRow("accdb") << "shop.accdb" << "Provider=Microsoft.ACE.OLEDB.12.0;";
        QTest::newRow("ACCDB") << "SHOP2.ACCDB" << "Provider=Microsoft.Jet.OLEDB.4.0;";
        QTest::newRow("mdb") << "shop3.mdb" << "Provider=Microsoft.Jet.OLEDB.4.0;";
    }
    void providerFollowsTheExtension() {
        QFETCH(QString, name);
        QFETCH(QString, provider);
        const QString file = FFolder.filePath(name);
        // The file is created the same way whatever the extension; only the connection string
        // differs.
        FData.CreateMdbFile(ToUtf8(file), "", "");
        // With only a database the run logs on and ends with 0, leaving FData connected for the
        // checks below.
        QCOMPARE(Run({QStringLiteral("database=") + file}), std::optional<int>(0));
        QVERIFY(FData.IsConnected());
        QVERIFY(ToQString(FData.Connection().ConnectionString()).startsWith(provider));
    }

    // The password comes from the argument, else from TAVRIO_PASSWORD, and is never logged.
    void passwordFromTheEnvironment() {
        const QString file = Path("locked.mdb");
        FData.CreateMdbFile(ToUtf8(file), "admin", "s3cret-Pw");
        const QStringList base{QStringLiteral("database=") + file,
                               QStringLiteral("username=admin"),
                               QStringLiteral("logfile=") + FLog};

        // The variable supplies the password when no password argument is given.
        qputenv("TAVRIO_PASSWORD", "s3cret-Pw");
        QCOMPARE(Run(base), std::optional<int>(0));
        // Logged off between runs because each successful run leaves FData connected.
        FData.Logoff();
        // A password argument wins over the variable: the wrong one fails even though the variable
        // holds the right one.
        QCOMPARE(Run(base + QStringList{QStringLiteral("password=wrong-Pw")}),
                 std::optional<int>(2));
        qunsetenv("TAVRIO_PASSWORD");
        FData.Logoff();
        // With neither the variable nor an argument, the logon fails.
        QCOMPARE(Run(base), std::optional<int>(2));
        FData.Logoff();
        QCOMPARE(Run(base + QStringList{QStringLiteral("password=s3cret-Pw")}),
                 std::optional<int>(0));

        // The log is not removed between these runs. It holds their failures together and must
        // show neither password.
        const QByteArray logged = uitest::ReadAll(FLog);
        QVERIFY(logged.contains("can not logon database."));
        QVERIFY(!logged.contains("s3cret"));
        QVERIFY(!logged.contains("wrong-Pw"));
    }
};

TAVRIO_UI_TEST_MAIN(TCommandLineTest)
#include "CommandLineTest.moc"
