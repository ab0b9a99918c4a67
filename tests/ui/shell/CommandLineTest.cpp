// The unattended run inside the program: arguments, logon, the session checks, how the import
// form is driven, the services that keep the run from waiting, and the exit codes. The import
// form is a fake here; CommandLineProgramTest runs the real program.
#include <QDialog>
#include <QTemporaryDir>

#include "database/DataOperator.h"
#include "platform/UiServices.h"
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

// What the fake form was asked, in order, and how its run ends.
struct TFormScript {
    QStringList Calls;
    TImportOutcome Outcome = TImportOutcome::Complete;
    bool ShowsMessage = false;   // LoadSession shows a message box
    bool AsksModal = false;      // PressImport shows a modal dialog
    bool RaisesInRun = false;    // PressImport raises
    int ModalAnswer = -1;
};
TFormScript gScript;

class TFakeImportForm : public TImportWindow {
public:
    void FillSchemaList(const std::vector<std::string>&, const std::string&) override {
        gScript.Calls << QStringLiteral("FillSchemaList");
    }
    void LoadTableList() override { gScript.Calls << QStringLiteral("LoadTableList"); }
    void LoadSession(const QString& fileName) override {
        gScript.Calls << QStringLiteral("LoadSession ") + fileName;
        if (gScript.ShowsMessage) {
            ShowMessage("Can not open file /nowhere/book.xls");
        }
    }
    void SetLogFileName(const QString& fileName) override {
        gScript.Calls << QStringLiteral("SetLogFileName ") + fileName;
    }
    void PressImport() override {
        gScript.Calls << QStringLiteral("PressImport") +
                             (!isHidden() ? QStringLiteral(" shown") : QString());
        if (gScript.AsksModal) {
            QDialog dialog;
            gScript.ModalAnswer = ExecModal(dialog);
        }
        if (gScript.RaisesInRun) {
            throw std::runtime_error("disk full while writing row 7");
        }
    }
    TImportOutcome LastOutcome() const override { return gScript.Outcome; }
};

}  // namespace

class TCommandLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    QString FDatabase;
    QString FSession;
    QString FLog;

    QString Path(const char* name) const { return FFolder.filePath(QString::fromLatin1(name)); }

    std::optional<int> Run(const QStringList& arguments) {
        TMainForm mainForm(false);
        return RunCommandLine(mainForm, arguments);
    }

private slots:
    void initTestCase() {
        ChildWindowClasses().ImportWindow = [] { return new TFakeImportForm; };
        FDatabase = Path("shop.mdb");
        FSession = Path("orders.xlf");
        FLog = Path("orders.log");
        QVERIFY(DataOperator().CreateMdbFile(ToUtf8(FDatabase), "", ""));
        QFile session(FSession);
        QVERIFY(session.open(QIODevice::WriteOnly));
        session.write("[Load]\r\nTable=Orders\r\n");
    }

    void init() {
        gScript = TFormScript();
        QFile::remove(FLog);
        DataOperator().Logoff();
    }

    void argumentsFollowTheirRules() {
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
        QCOMPARE(args.Value("colour"), std::string("blue"));
        QVERIFY(args.NamesARun());
        QVERIFY(!args.WantsHelp());

        QVERIFY(TCommandLineArguments({QStringLiteral("help=1")}).WantsHelp());
        QVERIFY(TCommandLineArguments({QStringLiteral("--help")}).WantsHelp());
        QVERIFY(!TCommandLineArguments({QStringLiteral("colour=blue"), QStringLiteral("x")})
                     .NamesARun());
    }

    void noArgumentsGoOnInteractively() { QVERIFY(!Run({}).has_value()); }

    // The form is driven as Open Session and Import drive it: lists filled, session loaded,
    // shown, log file given, Import pressed; the outcome decides the exit code.
    void sessionRunsThroughAnImportForm_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("complete") << int(TImportOutcome::Complete) << 0;
        QTest::newRow("incomplete") << int(TImportOutcome::Incomplete) << 1;
        QTest::newRow("refused") << int(TImportOutcome::NotRun) << 2;
        QTest::newRow("failed") << int(TImportOutcome::Failed) << 2;
    }
    void sessionRunsThroughAnImportForm() {
        QFETCH(int, outcome);
        QFETCH(int, exitCode);
        gScript.Outcome = static_cast<TImportOutcome>(outcome);
        const auto result = Run({QStringLiteral("database=") + FDatabase,
                                 QStringLiteral("Session=") + FSession,
                                 QStringLiteral("logfile=") + FLog});
        QCOMPARE(result, std::optional<int>(exitCode));
        QCOMPARE(gScript.Calls,
                 QStringList({QStringLiteral("FillSchemaList"), QStringLiteral("LoadTableList"),
                              QStringLiteral("LoadSession ") + FSession,
                              QStringLiteral("SetLogFileName ") + FLog,
                              QStringLiteral("PressImport shown")}));
        QVERIFY(LogLines(FLog).isEmpty());
    }

    // Message boxes go to the log and modal dialogs are answered at once: the run never waits.
    void messagesAndDialogsDoNotWait() {
        gScript.ShowsMessage = true;
        gScript.AsksModal = true;
        gScript.Outcome = TImportOutcome::NotRun;
        const auto result = Run({QStringLiteral("database=") + FDatabase,
                                 QStringLiteral("session=") + FSession,
                                 QStringLiteral("logfile=") + FLog});
        QCOMPARE(result, std::optional<int>(2));
        QCOMPARE(gScript.ModalAnswer, int(QDialog::Rejected));
        QCOMPARE(LogLines(FLog),
                 QStringList(QStringLiteral("Can not open file /nowhere/book.xls")));
        // The services are the window ones again afterwards.
        QVERIFY(dynamic_cast<TQtMessageBox*>(&MessageBoxService()) != nullptr);
    }

    void anErrorEndingTheRunIsLogged() {
        gScript.RaisesInRun = true;
        QTemporaryDir state;
        SetExceptionLogPath(ToUtf8(state.filePath(QStringLiteral("exception.log"))));
        const auto result = Run({QStringLiteral("database=") + FDatabase,
                                 QStringLiteral("session=") + FSession,
                                 QStringLiteral("logfile=") + FLog});
        SetExceptionLogPath({});
        QCOMPARE(result, std::optional<int>(2));
        QCOMPARE(LogLines(FLog), QStringList(QStringLiteral("disk full while writing row 7")));
        QCOMPARE(LogLines(state.filePath(QStringLiteral("exception.log"))),
                 QStringList(QStringLiteral("disk full while writing row 7")));
    }

    // The failure table: what is logged (each line holding the text given), and that no form
    // is opened.
    void failuresBeforeTheForm_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("exitCode");
        const QString log = QStringLiteral("logfile=") + FLog;
        const QString db = QStringLiteral("database=") + FDatabase;
        QTest::newRow("no database") << QStringList{log, QStringLiteral("session=") + FSession}
                                     << QStringList{QStringLiteral("database"),
                                                    QStringLiteral("can not logon database.")}
                                     << 2;
        const QString missingDb = Path("missing.mdb");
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
        QTest::newRow("only database and log") << QStringList{db, log} << QStringList{} << 0;
    }
    void failuresBeforeTheForm() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        QFETCH(int, exitCode);
        QCOMPARE(Run(arguments), std::optional<int>(exitCode));
        const QStringList logged = LogLines(FLog);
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
        QTest::newRow("accdb") << "shop.accdb" << "Provider=Microsoft.ACE.OLEDB.12.0;";
        QTest::newRow("ACCDB") << "SHOP2.ACCDB" << "Provider=Microsoft.Jet.OLEDB.4.0;";
        QTest::newRow("mdb") << "shop3.mdb" << "Provider=Microsoft.Jet.OLEDB.4.0;";
    }
    void providerFollowsTheExtension() {
        QFETCH(QString, name);
        QFETCH(QString, provider);
        const QString file = FFolder.filePath(name);
        QVERIFY(DataOperator().CreateMdbFile(ToUtf8(file), "", ""));
        QCOMPARE(Run({QStringLiteral("database=") + file}), std::optional<int>(0));
        QVERIFY(DataOperator().IsConnected());
        QVERIFY(ToQString(DataOperator().Connection().ConnectionString()).startsWith(provider));
    }

    // The password comes from the argument, else from TAVRIO_PASSWORD, and is never logged.
    void passwordFromTheEnvironment() {
        const QString file = Path("locked.mdb");
        QVERIFY(DataOperator().CreateMdbFile(ToUtf8(file), "admin", "s3cret-Pw"));
        const QStringList base{QStringLiteral("database=") + file,
                               QStringLiteral("username=admin"),
                               QStringLiteral("logfile=") + FLog};

        qputenv("TAVRIO_PASSWORD", "s3cret-Pw");
        QCOMPARE(Run(base), std::optional<int>(0));
        DataOperator().Logoff();
        QCOMPARE(Run(base + QStringList{QStringLiteral("password=wrong-Pw")}),
                 std::optional<int>(2));
        qunsetenv("TAVRIO_PASSWORD");
        DataOperator().Logoff();
        QCOMPARE(Run(base), std::optional<int>(2));
        DataOperator().Logoff();
        QCOMPARE(Run(base + QStringList{QStringLiteral("password=s3cret-Pw")}),
                 std::optional<int>(0));

        const QByteArray logged = uitest::ReadAll(FLog);
        QVERIFY(logged.contains("can not logon database."));
        QVERIFY(!logged.contains("s3cret"));
        QVERIFY(!logged.contains("wrong-Pw"));
    }
};

TAVRIO_UI_TEST_MAIN(TCommandLineTest)
#include "CommandLineTest.moc"
