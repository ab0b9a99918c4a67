// The real program started with name=value arguments as an unattended run: no display, every
// message in the log file, the exit codes. Each run must end by itself within a minute.
#include <QTemporaryDir>

#include "support/ProgramRun.h"
#include "support/UiTestSupport.h"

using namespace tavrio;
using uitest::Cli;
using uitest::LogLines;
using uitest::Start;
using uitest::TProgramRun;

namespace {

// Starts the program whose path is the TAVRIO_PROGRAM macro with the given arguments. folder and
// extra go unchanged to Start: the tests use extra for environment values such as TAVRIO_PASSWORD,
// and folder for a directory they inspect afterwards.
TProgramRun Tavrio(const QStringList& arguments, const QString& folder = QString(),
                   const QMap<QString, QString>& extra = {}) {
    return Start(QStringLiteral(TAVRIO_PROGRAM), arguments, folder, extra);
}

}  // namespace

// Each slot starts the program as its own process and judges it only from outside, by the exit
// code, standard output and error, and the log file. FFolder lives for the whole class, so files
// made by one slot, such as the shared database or form.mdb, remain for the slots after it.
class TCommandLineProgramTest : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    // Empty database made once in initTestCase. Tests that only need a database that logs on share
    // it.
    QString FDatabase;
    // One log path for every run. init deletes it before each slot, so a missing file after a run
    // means that run logged nothing, and LogLines sees only the current slot's lines.
    QString FLog;

    // Puts a name inside the temporary folder, so everything the tests write is removed with
    // FFolder.
    QString Path(const QString& name) const { return FFolder.filePath(name); }

    // Builds the database with the command-line tool, not with the program under test. A
    // createTable statement is then run as a query; with an empty one the database has no tables.
    void MakeDatabase(const QString& file, const QString& createTable = QString()) {
        QCOMPARE(Cli({QStringLiteral("create"), QStringLiteral("--database"), file}).ExitCode, 0);
        if (!createTable.isEmpty()) {
            QCOMPARE(Cli({QStringLiteral("query"), QStringLiteral("--database"), file,
                          createTable})
                         .ExitCode,
                     0);
        }
    }

    // Truncate makes a rewrite of the same path (form.xlf for each data row) replace the old text
    // instead of leaving its tail. The bytes are written as given, and the file is closed when out
    // leaves scope.
    void WriteFile(const QString& file, const QByteArray& text) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }

private slots:
    void initTestCase() {
        FDatabase = Path(QStringLiteral("shop.mdb"));
        FLog = Path(QStringLiteral("run.log"));
        MakeDatabase(FDatabase);
    }

    void init() { QFile::remove(FLog); }

    void helpPrintsTheUsage() {
        // help=1 is the name=value way to ask for the usage text, which lists the run's names, the
        // password variable and the exit codes.
        const TProgramRun run = Tavrio({QStringLiteral("help=1")});
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(run.Out.contains(QStringLiteral("database=FILE")));
        QVERIFY(run.Out.contains(QStringLiteral("TAVRIO_PASSWORD")));
        QVERIFY(run.Out.contains(QStringLiteral("Exit codes")));

        // An unknown name together with an argument that has no '=' ends with exit code 2, and the
        // usage, including its session line, goes to standard error.
        const TProgramRun unknown = Tavrio({QStringLiteral("colour=blue"), QStringLiteral("-x")});
        QCOMPARE(unknown.ExitCode, 2);
        QVERIFY(unknown.Err.contains(QStringLiteral("session=FILE.xlf")));
    }

    // --help and --version answer on standard output and end, with no display and no window.
    void helpAndVersionAnswer() {
        const TProgramRun help = Tavrio({QStringLiteral("--help")});
        QVERIFY(help.Finished);
        QCOMPARE(help.ExitCode, 0);
        // The leading newline and two spaces, plus the trailing space, match the option as a row
        // of the usage table rather than a word inside other text.
        QVERIFY(help.Out.contains(QStringLiteral("\n  --version ")));
        QVERIFY(help.Out.contains(QStringLiteral("\n  database=FILE ")));
        QVERIFY(help.Out.contains(QStringLiteral("Qt's standard options")));
        QVERIFY(help.Err.isEmpty());

        const TProgramRun version = Tavrio({QStringLiteral("--version")});
        QVERIFY(version.Finished);
        QCOMPARE(version.ExitCode, 0);
        QVERIFY2(version.Out.startsWith(QStringLiteral("tavrio ")), qPrintable(version.Out));
        // Exactly one newline, so the version is a single line.
        QCOMPARE(version.Out.count(QLatin1Char('\n')), 1);
    }

    // A mistyped name runs nothing: it is refused, with the name meant, before any logon.
    void unknownNamesAreRefused_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("meant");
        // Each row's argument is a near miss of a real name; the second column is the real name
        // that the message must suggest.
        QTest::newRow("chek") << "chek=1"
                              << "check";
        QTest::newRow("resum") << "resum=1"
                               << "resume";
        QTest::newRow("sesion") << "sesion=orders.xlf"
                                << "session";
    }

    void unknownNamesAreRefused() {
        QFETCH(QString, argument);
        QFETCH(QString, meant);
        // A valid database and log file are given, so the misspelled name is the only fault.
        const TProgramRun run = Tavrio(
            {QStringLiteral("database=") + FDatabase, argument, QStringLiteral("logfile=") + FLog});
        QVERIFY(run.Finished);
        QCOMPARE(run.ExitCode, 2);
        // section takes the text before the first '=', so "sesion=orders.xlf" gives "sesion". The
        // message must name both what was typed and the suggested "session=".
        QVERIFY2(run.Err.contains(argument.section(QLatin1Char('='), 0, 0)), qPrintable(run.Err));
        QVERIFY2(run.Err.contains(meant + QLatin1Char('=')), qPrintable(run.Err));
        // The refusal comes before the log file is opened, so the file is never created.
        QVERIFY(!QFile::exists(FLog));
    }

    // Qt's own options ask for no unattended run: without a display the program says it needs
    // one and ends, as started without arguments.
    void qtOptionsAreNoRun_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-style") << QStringList{"-style", "Fusion"};
        QTest::newRow("-reverse") << QStringList{"-reverse"};
        QTest::newRow("-stylesheet") << QStringList{"-stylesheet", "plain.qss"};
        // A bare file name with no '=' counts like Qt's options: it asks for no unattended run.
        QTest::newRow("a workbook") << QStringList{"orders.xlsx"};
    }

    void qtOptionsAreNoRun() {
        QFETCH(QStringList, arguments);
        // The test folder is passed as folder. No style sheet or workbook is created in it.
        const TProgramRun run = Tavrio(arguments, FFolder.path());
        QVERIFY(run.Finished);
        QCOMPARE(run.ExitCode, 2);
        QVERIFY2(run.Err.contains(QStringLiteral("no display")), qPrintable(run.Err));
    }

    void withoutParametersOrDisplayItSaysSo() {
        const TProgramRun run = Tavrio({});
        QVERIFY(run.Finished);
        QCOMPARE(run.ExitCode, 2);
        // Only one line: the message that a display is needed, pointing to tavrio-cli and to the
        // database=FILE form.
        QCOMPARE(run.Err.count(QLatin1Char('\n')), 1);
        QVERIFY(run.Err.contains(QStringLiteral("tavrio-cli")));
        QVERIFY(run.Err.contains(QStringLiteral("database=FILE")));
    }

    void upperCaseExtensionIsRefused() {
        const QString session = Path(QStringLiteral("orders.XLF"));
        // The content is a well-formed [Load] section, so the refusal can only come from the
        // upper-case extension.
        WriteFile(session, "[Load]\r\nTable=Orders\r\n");
        const TProgramRun run =
            Tavrio({QStringLiteral("database=") + FDatabase, QStringLiteral("session=") + session,
                    QStringLiteral("logfile=") + FLog});
        QCOMPARE(run.ExitCode, 2);
        // Unlike a mistyped name, this refusal reaches the log file. It is the only line there,
        // and it names the full path.
        QCOMPARE(LogLines(FLog), QStringList(session + QStringLiteral(" is not a valid session file.")));
    }

    void sessionNameInAnyCase_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("SESSION") << "SESSION";
        // The switch name matches in any case. The Database= and LOGFILE= arguments below check
        // the same for the other names.
        QTest::newRow("Session") << "Session";
    }
    void sessionNameInAnyCase() {
        QFETCH(QString, name);
        // gone.xlf is never created. The "not exists" line therefore shows the name was taken as
        // session, because an unknown name would be refused on standard error with no log file.
        const QString session = Path(QStringLiteral("gone.xlf"));
        const TProgramRun run = Tavrio({QStringLiteral("Database=") + FDatabase,
                                        name + QStringLiteral("=") + session,
                                        QStringLiteral("LOGFILE=") + FLog});
        QCOMPARE(run.ExitCode, 2);
        QCOMPARE(LogLines(FLog),
                 QStringList(QStringLiteral("session file: ") + session +
                             QStringLiteral(" not exists.")));
    }

    // Both extensions log on (the provider is chosen by the exact extension); with only a
    // database and a log file nothing is logged and the run succeeds.
    void onlyDatabaseAndLogFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("accdb") << "stock.accdb";
        // A different base name keeps this row from reusing stock.accdb, even on a file system
        // that ignores case.
        QTest::newRow("ACCDB") << "STOCK2.ACCDB";
        QTest::newRow("mdb") << "shop.mdb";
    }
    void onlyDatabaseAndLogFile() {
        QFETCH(QString, name);
        const QString database = Path(name);
        // The database is created only when missing, so shop.mdb from initTestCase, or a file left
        // by an earlier run, is reused.
        if (!QFile::exists(database)) {
            MakeDatabase(database);
        }
        const TProgramRun run = Tavrio(
            {QStringLiteral("database=") + database, QStringLiteral("logfile=") + FLog});
        QCOMPARE(run.ExitCode, 0);
        // Without a session there is nothing to log, so the log file is never created.
        QVERIFY(!QFile::exists(FLog));
    }

    void failingLogonWithoutLogFileWritesNothing() {
        // A fresh empty folder, separate from FFolder. If it is still empty after the run, no
        // default log file was written there.
        QTemporaryDir folder;
        const TProgramRun run =
            Tavrio({QStringLiteral("database=") + Path(QStringLiteral("none.mdb")),
                    QStringLiteral("session=") + Path(QStringLiteral("x.xlf"))},
                   folder.path());
        QCOMPARE(run.ExitCode, 2);
        QVERIFY(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        // The failed logon must not create the database file it was given.
        QVERIFY(!QFile::exists(Path(QStringLiteral("none.mdb"))));
        QVERIFY(run.Err.contains(QStringLiteral("can not logon database.")));
    }

    // The demo session through the real import form: the rows of tavrio-cli run, "Start Load"
    // and "End Load" in the log.
    void demoSessionImports() {
        // The table the demo session loads into, with a primary key on ID.
        const QString create = QStringLiteral(
            "create table [People] ([ID] Long not null CONSTRAINT pk_People PRIMARY KEY, "
            "[Full Name] Text(50), [Born] DateTime, [Salary] Currency, [Active] YesNo, "
            "[Code] Text(10))");
        const QString viaProgram = Path(QStringLiteral("demo-program.mdb"));
        const QString viaCli = Path(QStringLiteral("demo-cli.mdb"));
        // Two databases built alike. The program imports into one and tavrio-cli run into the
        // other, and their rows are then compared.
        MakeDatabase(viaProgram, create);
        MakeDatabase(viaCli, create);
        const QString session = uitest::SourceFile("examples/demo.xlf");
        const TProgramRun run =
            Tavrio({QStringLiteral("database=") + viaProgram, QStringLiteral("session=") + session,
                    QStringLiteral("logfile=") + FLog});
        QCOMPARE(run.ExitCode, 0);
        // Started as cron starts it (no runtime folder): standard error holds only what the run
        // says, which is nothing here.
        QCOMPARE(run.Err, QString());
        const QStringList lines = LogLines(FLog);
        // value() returns an empty string for a missing index, so an empty log fails the
        // comparison instead of reading past the list.
        QCOMPARE(lines.value(0), QStringLiteral("Start Load"));
        QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("End Load"));
        QCOMPARE(Cli({QStringLiteral("run"), QStringLiteral("--database"), viaCli,
                      QStringLiteral("--session"), session})
                     .ExitCode,
                 0);
        const QString select = QStringLiteral("select * from [People] order by [ID]");
        const QString rows =
            Cli({QStringLiteral("query"), QStringLiteral("--database"), viaProgram, select}).Out;
        // Six newline-ended lines of query output. The equality below then shows that both imports
        // wrote the same rows in ID order.
        QCOMPARE(rows.count(QLatin1Char('\n')), 6);
        QCOMPARE(rows,
                 Cli({QStringLiteral("query"), QStringLiteral("--database"), viaCli, select}).Out);
    }

    // The form's own checks and messages decide, and go to the log; nothing waits.
    void formMessagesGoToTheLog_data() {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("exitCode");
        const QByteArray workbook = uitest::SourceFile("examples/demo.xls").toUtf8();
        QTest::newRow("no such table")
            << QByteArray("[Load]\r\nDataFile=" + workbook +
                          "\r\nSheet=People\r\nHeader=-1\r\nTable=Nowhere\r\n"
                          "Columns=1|2\r\nFields=ID*3**NULL|Full Name*130**NULL\r\n"
                          "LoadType=0\r\n")
            << "Nowhere" << 2;
        QTest::newRow("missing workbook")
            << QByteArray("[Load]\r\nDataFile=/nowhere/gone.xls\r\nSheet=People\r\n"
                          "Table=People\r\nLoadType=0\r\n")
            << "Can not open file /nowhere/gone.xls" << 2;
        // Table Small exists, but NAME holds at most 5 characters, so the load starts and then
        // rows fail. Exit code 1 separates failed rows from a run refused outright, which gives 2.
        QTest::newRow("rows fail")
            << QByteArray("[Load]\r\nDataFile=" + workbook +
                          "\r\nSheet=People\r\nHeader=-1\r\nTable=Small\r\n"
                          "Columns=1|2\r\nFields=ID*3**NULL|NAME*130**NULL\r\n"
                          "LoadType=0\r\n")
            << "Start Load" << 1;
    }
    void formMessagesGoToTheLog() {
        QFETCH(QByteArray, session);
        QFETCH(QString, logged);
        QFETCH(int, exitCode);
        const QString database = Path(QStringLiteral("form.mdb"));
        if (!QFile::exists(database)) {
            // Names of at most 5 characters: "Bob O'Brien" and the longer ones fail.
            MakeDatabase(database, QStringLiteral("create table [Small] ([ID] Long, [NAME] Text(5))"));
        }
        const QString file = Path(QStringLiteral("form.xlf"));
        WriteFile(file, session);
        const TProgramRun run =
            Tavrio({QStringLiteral("database=") + database, QStringLiteral("session=") + file,
                    QStringLiteral("logfile=") + FLog});
        QVERIFY(run.Finished);
        QCOMPARE(run.ExitCode, exitCode);
        // The lines are joined so the expected text may appear anywhere in the log, not on a fixed
        // line.
        const QString text = QStringList(LogLines(FLog)).join(QLatin1Char('\n'));
        QVERIFY2(text.contains(logged), qPrintable(text));
    }

    // Both unattended doors take one way: a workbook whose second sheet is damaged fails both
    // alike (exit 2, the part named, nothing of the first sheet written).
    void theProgramAndTheToolAgreeOnADamagedSheet() {
        // A valid workbook whose sheet2.xml entry is damaged below.
        QByteArray book =
            uitest::ReadAll(uitest::SourceFile("tests/data/xlsx/real/xlsxwriter.xlsx"));
        const QByteArray part = "xl/worksheets/sheet2.xml";
        // In a ZIP file each entry's local header comes before the central directory, so the first
        // match is the name inside that entry's local header.
        const qsizetype name = book.indexOf(part);
        // A ZIP local header has 30 bytes of fixed fields followed by the name, so its signature
        // must sit 30 bytes before the match. The name >= 30 check keeps mid() inside the array.
        QVERIFY(name >= 30 && book.mid(name - 30, 4) == QByteArray("PK\x03\x04", 4));
        // Reads a little-endian 16-bit field. The casts to unsigned char stop bytes of 0x80 and
        // above from sign-extending.
        const auto u16 = [&](qsizetype at) {
            return static_cast<qsizetype>(static_cast<unsigned char>(book[at]) |
                                          static_cast<unsigned char>(book[at + 1]) << 8);
        };
        // The two bytes just before the name hold the extra field's length. Skipping the name and
        // the extra field gives the first stored byte: with the name at 1000, a 24-byte name and a
        // 4-byte extra field, data is at 1028.
        const qsizetype data = name + part.size() + u16(name - 2);  // after the extra field
        // Flips bits in the ninth stored byte of sheet2 only. sheet1 still reads, and the failure
        // comes while the second sheet is read.
        book[data + 8] = static_cast<char>(book[data + 8] ^ 0x5A);
        const QString workbook = Path(QStringLiteral("damaged.xlsx"));
        WriteFile(workbook, book);
        const QString session = Path(QStringLiteral("damaged.xlf"));
        // Sheet=All loads every sheet into column A of table T.
        WriteFile(session, "[Load]\r\nDataFile=" + workbook.toUtf8() +
                               "\r\nSheet=All\r\nHeader=-1\r\nTable=T\r\nColumns=1\r\n"
                               "Fields=A*130**\r\nLoadType=0\r\n");
        const QString database = Path(QStringLiteral("damaged.mdb"));
        MakeDatabase(database, QStringLiteral("create table [T] ([A] Text(255))"));
        const TProgramRun program =
            Tavrio({QStringLiteral("database=") + database, QStringLiteral("session=") + session,
                    QStringLiteral("logfile=") + FLog});
        // The program refuses with exit code 2 and logs both the workbook's file name and the
        // damaged part.
        QCOMPARE(program.ExitCode, 2);
        const QString logged = LogLines(FLog).join(QLatin1Char('\n'));
        QVERIFY2(logged.contains(QStringLiteral("damaged.xlsx")) &&
                     logged.contains(QString::fromUtf8(part)),
                 qPrintable(logged));
        const TProgramRun tool = Cli({QStringLiteral("run"), QStringLiteral("--database"), database,
                                      QStringLiteral("--session"), session});
        QCOMPARE(tool.ExitCode, 2);
        // The tool's standard error contains the program's last log line, so both report the same
        // message.
        QVERIFY2(tool.Err.contains(LogLines(FLog).last()), qPrintable(tool.Err));
        // The second line of the query output holds the count. 0 means no row of the first sheet
        // remained in T.
        QCOMPARE(Cli({QStringLiteral("query"), QStringLiteral("--database"), database,
                      QStringLiteral("select count(*) from [T]")})
                     .Out.split(QLatin1Char('\n'))
                     .value(1)
                     .trimmed(),
                 QStringLiteral("0"));
    }

    void passwordFromTheEnvironmentIsNeverLogged() {
        const QString database = Path(QStringLiteral("locked.mdb"));
        // Start is called on tavrio-cli directly because the database needs a user and a password
        // from the environment, and Cli takes no environment values.
        const TProgramRun create =
            Start(QStringLiteral(TAVRIO_CLI),
                  {QStringLiteral("create"), QStringLiteral("--database"), database,
                   QStringLiteral("--user"), QStringLiteral("admin")},
                  {}, {{QStringLiteral("TAVRIO_PASSWORD"), QStringLiteral("Pw-7731")}});
        QVERIFY(create.Finished);
        QCOMPARE(create.ExitCode, 0);

        const QStringList arguments{QStringLiteral("database=") + database,
                                    QStringLiteral("username=admin"),
                                    QStringLiteral("logfile=") + FLog};
        // The right password, given only in the environment, logs on, and the run ends with 0.
        QCOMPARE(Tavrio(arguments, {}, {{QStringLiteral("TAVRIO_PASSWORD"),
                                         QStringLiteral("Pw-7731")}})
                     .ExitCode,
                 0);
        const TProgramRun wrong =
            Tavrio(arguments, {}, {{QStringLiteral("TAVRIO_PASSWORD"), QStringLiteral("Pw-0000")}});
        QCOMPARE(wrong.ExitCode, 2);
        const QStringList lines = LogLines(FLog);
        // FLog is not removed between the two runs, so these are all the lines the log holds after
        // both of them.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.last(), QStringLiteral("can not logon database."));
        // Neither the log file nor standard error may contain the prefix that both passwords
        // share.
        QVERIFY(!uitest::ReadAll(FLog).contains("Pw-"));
        QVERIFY(!wrong.Err.contains(QStringLiteral("Pw-")));
    }
};

// Defines main for this test class.
TAVRIO_UI_TEST_MAIN(TCommandLineProgramTest)
#include "CommandLineProgramTest.moc"
