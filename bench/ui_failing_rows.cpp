// A run whose every row fails, through the three doors that log (offscreen platform): the import
// form (session loaded, Import pressed), the program's unattended run and `tavrio-cli run`, each
// with a log file, alternately, three times each (RUNS in the environment for another count). The
// form shows every failed row in its log tab as well.
//
//   bench_ui_failing_rows BOOK.xlsx
//
// BOOK.xlsx is the workbook of bench/failing_rows.sh: a sheet "Data" of ID and NAME under a
// header; NAME (a text) is mapped to a Double field, so the database refuses every row.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "UiBenchSupport.h"
#include "database/DataOperator.h"
#include "ui/common/Application.h"
#include "ui/common/QtServices.h"
#include "ui/common/QtText.h"
#include "ui/import/XlsLoadForm.h"

using namespace tavrio;
using namespace tavrio::bench;

namespace {

// The table the refused rows aim at: the session maps workbook column 2 onto AMOUNT, the Double
// field, and ID onto ID.
constexpr char kCreate[] = "create table [Bench] ([ID] Long, [AMOUNT] Double)";

// Writes the session in its [Load] key=value form with CRLF line ends, with the workbook path put
// in for %1. The QFile closes when it goes out of scope, so the session is complete on disk before
// any run reads it.
void WriteSession(const QString& session, const QString& book) {
    QFile out(session);
    out.open(QIODevice::WriteOnly);
    out.write(QStringLiteral("[Load]\r\nDataFile=%1\r\nSheet=Data$\r\nHeader=-1\r\nTable=Bench\r\n"
                             "Columns=1|2\r\nFields=ID*3**NULL|AMOUNT*5**NULL\r\n"
                             "LoadRowsType=All\r\nLoadType=0\r\n")
                  .arg(book)
                  .toUtf8());
}

// Makes the database anew before each door's run, so every door starts from the same empty table.
// main calls Logoff after it before a child process runs, and keeps the logon only for the form,
// which works through this data operator.
void MakeDatabase(TDataOperator& data, const QString& database) {
    NewDatabase(data, database, kCreate);
}

// Elapsed milliseconds from before the start to the end, with start-up of the child counted. Its
// output is thrown away, it waits with no time limit (-1), and the exit code comes back through
// the reference.
double RunProcess(const QString& program, const QStringList& arguments, int& exitCode) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(-1);
    exitCode = process.exitCode();
    return Ms(timer);
}

// Counts occurrences of the text anywhere in the file, not whole lines. A log that was never
// written reads as empty and gives 0.
int CountLines(const QString& file, const char* text) {
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    return static_cast<int>(in.readAll().count(text));
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the application object is made, since the platform is chosen then; any value
    // already in the environment is overridden.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    InstallQtServices();
    TDataOperator data;
    // mid(1) drops the program's own name, so exactly one argument, an existing file, is accepted;
    // anything else exits with 2.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 1 || !QFileInfo(arguments.first()).isFile()) {
        std::fprintf(stderr, "usage: bench_ui_failing_rows BOOK.xlsx\n");
        return 2;
    }
    // The temporary folder and everything in it are removed when main returns.
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("bench.xlf"));
    WriteSession(session, arguments.first());
    const QString database = folder.filePath(QStringLiteral("bench.mdb"));
    const QString log = folder.filePath(QStringLiteral("bench.log"));

    std::vector<double> cli;
    std::vector<double> program;
    std::vector<double> form;
    int cliExit = 0;
    int programExit = 0;
    // Index 0 is tavrio-cli, 1 the program, 2 the form; each run overwrites them, so the printed
    // counts are the last run's.
    int failedLines[3] = {0, 0, 0};
    int memoLines = 0;
    // qEnvironmentVariableIntValue gives 0 when RUNS is unset or not a number, so that case and
    // RUNS=-2 both give 3, while RUNS=5 gives 5.
    const int runs = std::max(
        1, qEnvironmentVariableIntValue("RUNS") > 0 ? qEnvironmentVariableIntValue("RUNS") : 3);
    for (int i = 0; i < runs; ++i) {
        MakeDatabase(data, database);
        data.Logoff();
        QFile::remove(log);
        cli.push_back(RunProcess(
            QStringLiteral(TAVRIO_CLI),
            {"run", "--database", database, "--session", session, "--log", log}, cliExit));
        // Each failed row is logged with this marker.
        failedLines[0] = CountLines(log, "] Row: ");

        MakeDatabase(data, database);
        data.Logoff();
        QFile::remove(log);
        program.push_back(RunProcess(
            QStringLiteral(TAVRIO_PROGRAM),
            {"database=" + database, "session=" + session, "logfile=" + log}, programExit));
        failedLines[1] = CountLines(log, "] Row: ");

        MakeDatabase(data, database);
        QFile::remove(log);
        // A new form each run, destroyed at the end of the iteration; it uses the data operator
        // still logged on from MakeDatabase.
        TXlsLoadForm form1(data);
        form1.show();
        form1.LoadSession(session);
        form1.SetLogFileName(log);
        // Lets the loaded session and the shown form settle before the timer starts.
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        form1.PressImport();
        // The timing includes one event pass after the press, so work the press queued is handled
        // inside it.
        QApplication::processEvents();
        form.push_back(Ms(timer));
        failedLines[2] = CountLines(log, "] Row: ");
        // blockCount is the number of text blocks in the log tab, one per line written there.
        memoLines = form1.findChild<QPlainTextEdit*>(QStringLiteral("memOutput"))->blockCount();
    }
    data.Logoff();

    // The tavrio-cli median is the base of both ratios: a form median of 1200 ms over 1000 ms
    // gives 1.20, within the 1.50 goal.
    const double cliMs = Median(cli);
    std::printf(
        "failed rows logged       tavrio-cli %d, program %d, form %d (form's log tab: "
        "%d lines)\n",
        failedLines[0], failedLines[1], failedLines[2], memoLines);
    // The exit code shown is the last run's only.
    std::printf("tavrio-cli run           %8.0f ms median of %d (exit %d)\n", cliMs, runs, cliExit);
    std::printf(
        "program unattended       %8.0f ms median of %d (exit %d), %.2f x tavrio-cli "
        "(goal <= 1.50)\n",
        Median(program), runs, programExit, Median(program) / cliMs);
    std::printf(
        "form Import              %8.0f ms median of %d, %.2f x tavrio-cli (goal <= "
        "1.50)\n",
        Median(form), runs, Median(form) / cliMs);
    return 0;
}
