// The import form against tavrio-cli, side by side in one run (offscreen platform): a workbook of
// 100,000 rows x 10 columns imported through the form (session loaded, Import pressed) and
// through `tavrio-cli run` with the same session; the largest gap between two event-processing
// passes during the form's run; how long Stop takes to end a run; how long choosing the
// workbook takes to show the sheet list and preview.
//
//   bench_import_form [TAVRIO_CLI]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "database/DataOperator.h"
#include "support/PackageBuilder.h"
#include "ui/common/Application.h"
#include "ui/common/QtServices.h"
#include "ui/common/QtText.h"
#include "ui/import/XlsLoadForm.h"

using namespace tavrio;

namespace {

// These are data rows only. The workbook written below carries one extra header row in front of
// them.
constexpr int kRows = 100000;
constexpr int kColumns = 10;

// The sheet XML is built by hand. Row 0 holds inline-string headers F0..F9. In data rows, even
// columns hold the number r * 10 + c and odd columns hold "text r". For example, r = 5, c = 2
// gives cell C6 with value 52.
void WriteWorkbook(const QString& fileName) {
    std::string xml;
    // About 400 bytes are reserved per row, so the multi-megabyte string is not reallocated again
    // and again while it grows.
    xml.reserve(static_cast<std::size_t>(kRows) * 400);
    for (int r = 0; r <= kRows; ++r) {
        xml += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (int c = 0; c < kColumns; ++c) {
            // The column letter is 'A' + c, which only covers up to 26 columns. With 10 columns it
            // gives A..J.
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
            if (r == 0) {
                xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>F" + std::to_string(c) +
                       "</t></is></c>";
            } else if (c % 2 == 0) {
                xml += "<c r=\"" + ref + "\"><v>" + std::to_string(r * 10 + c) + "</v></c>";
            } else {
                xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>text " + std::to_string(r) +
                       "</t></is></c>";
            }
        }
        xml += "</row>";
    }
    // The sheet is named "Data" here, and the session's Sheet=Data$ refers to it by that name.
    const auto bytes = testing::TPackageBuilder::Workbook(testing::TPackageBuilder::Sheet(xml),
                                                          {}, {}, "Data")
                           .Bytes();
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A new database is created and logged on to, with table T. Its even columns are Long and its odd
// columns are Text(40), matching the numeric and text columns of the workbook.
void Logon(const QString& database) {
    TDataOperator& data = DataOperator();
    data.Logoff();
    data.CreateMdbFile(ToUtf8(database), "", "");
    TNameValueList params;
    params.SetValue("database", ToUtf8(database));
    data.LogonWithParams(params);
    std::string create = "create table T (";
    for (int c = 0; c < kColumns; ++c) {
        // Every column except the first gets a leading ", ", giving "create table T (F0 Long, F1
        // Text(40), ...".
        create += (c ? ", F" : "F") + std::to_string(c) + (c % 2 == 0 ? " Long" : " Text(40)");
    }
    data.ExecuteSql(create + ")");
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set before TApplication is constructed, so the windows need no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    InstallQtServices();
    // The first argument, when given, overrides the tavrio-cli path built into the program.
    const QString cli = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TAVRIO_CLI);
    // The temporary folder and every file in it are deleted when main returns.
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("bench.xlsx"));
    const QString session = folder.filePath(QStringLiteral("bench.xlf"));
    WriteWorkbook(book);
    QFile out(session);
    out.open(QIODevice::WriteOnly);
    // One session file with CRLF line endings drives both the CLI run and the form runs, so all of
    // them import the same workbook into table T.
    out.write(QStringLiteral("[Load]\r\nDataFile=%1\r\nSheet=Data$\r\nHeader=-1\r\nTable=T\r\n"
                             "LoadRowsType=All\r\nLoadType=1\r\n")
                  .arg(book)
                  .toUtf8());
    out.close();

    // Choosing the workbook: sheet list and preview.
    double chooseMs = 0;
    {
        TXlsLoadForm form;
        QElapsedTimer timer;
        timer.start();
        // The timer stops as soon as setText returns. Only the sheet listing and preview work done
        // inside that call is counted.
        form.findChild<QLineEdit*>(QStringLiteral("edtFilenameEdit"))->setText(book);
        chooseMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

    const QString cliDatabase = folder.filePath(QStringLiteral("cli.mdb"));
    // The table is created, then the session is logged off so that the child process opens cli.mdb
    // by itself.
    Logon(cliDatabase);
    DataOperator().Logoff();
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(cli, {"run", "--database", cliDatabase, "--session", session});
    // The wait has no time limit. The measured time includes process start-up and the CLI's own
    // opening of the workbook.
    process.waitForFinished(-1);
    const double cliMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    const QString formDatabase = folder.filePath(QStringLiteral("form.mdb"));
    // The form's database stays logged on for the form runs, unlike the CLI's database.
    Logon(formDatabase);
    double formMs = 0;
    std::int64_t gap = 0;
    {
        TXlsLoadForm form;
        form.show();
        form.LoadSession(session);
        // The same timer is restarted so that it measures only PressImport. The time is read when
        // PressImport returns.
        timer.restart();
        form.PressImport();
        formMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        // The gap is read from the form before the form is destroyed at the end of the block.
        gap = form.LastRunLongestGapMs();
    }

    // Stop: from the click to the end of the run.
    double stopMs = 0;
    {
        TXlsLoadForm form;
        form.show();
        form.LoadSession(session);
        QElapsedTimer stopTimer;
        // The single shot fires from the event loop 500 ms into the run, so the run must process
        // events for Stop to be clicked. stopTimer starts just before the click, and the value
        // read after PressImport returns covers the click to the end of the run.
        QTimer::singleShot(500, &form, [&] {
            stopTimer.start();
            form.findChild<QPushButton*>(QStringLiteral("btnStop"))->click();
        });
        form.PressImport();
        stopMs = static_cast<double>(stopTimer.nsecsElapsed()) / 1e6;
    }
    std::printf("rows                     %d x %d\n", kRows, kColumns);
    // The exit code is printed next to the CLI time, so a failed CLI run can be told apart from a
    // fast one.
    std::printf("tavrio-cli run           %8.0f ms (exit %d)\n", cliMs, process.exitCode());
    // The ratio divides the form's time by the CLI's time. A value of 1.20 means the form took 20%
    // longer than the CLI.
    std::printf("form Import              %8.0f ms  ratio %.2f (goal <= 1.20)\n", formMs,
                formMs / cliMs);
    std::printf("largest event-loop gap   %8lld ms (goal <= 50)\n", static_cast<long long>(gap));
    std::printf("Stop to end of run       %8.1f ms (goal <= 50)\n", stopMs);
    std::printf("choose workbook          %8.1f ms (goal <= 500)\n", chooseMs);
    return 0;
}
