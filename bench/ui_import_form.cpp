// The import form against tavrio-cli, side by side in one run (offscreen platform): the
// benchmark workbook imported through the form (session loaded, Import pressed) and through
// `tavrio-cli run` with the same session, alternately, three times each; the largest gap between
// two event-processing passes during the form's run (from the press to the run's return); how
// long Stop takes to end a run; how long choosing a workbook in the file name box takes to show
// the sheet list and preview (for each workbook named).
//
//   bench_ui_import_form BENCH.xls [OTHER.xlsx ...]
//
// BENCH.xls is the workbook of bench/ui_import_form.sh: 100,000 data rows x 10 columns on two
// sheets under the header ID, NAME, CODE, BORN, AMOUNT, QTY, CITY, UPDATED, SHARE, NOTE, imported
// with Sheet=All. The other workbooks are only chosen, not imported.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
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

constexpr char kCreate[] =
    "create table [Bench] ([ID] Long, [NAME] Text(50), [CODE] Text(10), [BORN] DateTime, "
    "[AMOUNT] Currency, [QTY] Long, [CITY] Text(30), [UPDATED] DateTime, [SHARE] Double, "
    "[NOTE] Text(30))";

void WriteSession(const QString& session, const QString& book) {
    QFile out(session);
    out.open(QIODevice::WriteOnly);
    out.write(QStringLiteral(
                  "[Load]\r\nDataFile=%1\r\nSheet=All\r\nHeader=-1\r\nTable=Bench\r\n"
                  "Columns=1|2|3|4|5|6|7|8|9|10\r\nFields=ID*3**NULL|NAME*130**NULL|CODE*130**"
                  "NULL|BORN*7**NULL|AMOUNT*6**NULL|QTY*3**NULL|CITY*130**NULL|UPDATED*7**NULL|"
                  "SHARE*5**NULL|NOTE*130**NULL\r\nLoadRowsType=All\r\nLoadType=0\r\n")
                  .arg(book)
                  .toUtf8());
}

// A new database with the empty benchmark table; the data operator is logged on to it.
void Logon(TDataOperator& data, const QString& database) {
    NewDatabase(data, database, kCreate);
}

// From typing the name to the sheet list and preview painted.
double ChooseMs(TDataOperator& data, const QString& book) {
    TXlsLoadForm form(data);
    form.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    form.findChild<QLineEdit*>(QStringLiteral("edtFilenameEdit"))->setText(book);
    QApplication::processEvents();
    return Ms(timer);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    InstallQtServices();
    TDataOperator data;
    const QStringList books = QCoreApplication::arguments().mid(1);
    if (books.isEmpty() || !QFileInfo(books.first()).isFile()) {
        std::fprintf(stderr, "usage: bench_ui_import_form BENCH.xls [OTHER.xlsx ...]\n");
        return 2;
    }
    const QString cli = QStringLiteral(TAVRIO_CLI);
    QTemporaryDir folder;
    const QString book = books.first();
    const QString session = folder.filePath(QStringLiteral("bench.xlf"));
    WriteSession(session, book);

    std::vector<std::pair<QString, double>> choose;
    for (const QString& each : books) {
        std::vector<double> times;
        for (int i = 0; i < 3; ++i) {
            times.push_back(ChooseMs(data, each));
        }
        choose.emplace_back(QFileInfo(each).fileName(), Median(times));
    }

    const QString database = folder.filePath(QStringLiteral("bench.mdb"));
    std::vector<double> cliTimes;
    std::vector<double> formTimes;
    std::vector<double> cliCpu;
    std::vector<double> formCpu;
    std::int64_t gap = 0;
    int exitCode = 0;
    QString rows;
    for (int i = 0; i < 3; ++i) {
        Logon(data, database);
        data.Logoff();
        QElapsedTimer timer;
        double cpu = CpuMs(RUSAGE_CHILDREN);
        timer.start();
        QProcess process;
        process.start(cli, {"run", "--database", database, "--session", session});
        process.waitForFinished(-1);
        cliTimes.push_back(Ms(timer));
        cliCpu.push_back(CpuMs(RUSAGE_CHILDREN) - cpu);
        exitCode = std::max(exitCode, process.exitCode());

        Logon(data, database);
        TXlsLoadForm form(data);
        form.show();
        form.LoadSession(session);
        QApplication::processEvents();
        cpu = CpuMs(RUSAGE_SELF);
        timer.restart();
        form.PressImport();
        formTimes.push_back(Ms(timer));
        formCpu.push_back(CpuMs(RUSAGE_SELF) - cpu);
        gap = std::max(gap, form.LastRunLongestGapMs());
        // The rows the form wrote (the database is made anew for the next run).
        rows = QString::number(data.ExecuteSql("delete from [Bench]"));
    }

    // Stop: from the click to the end of the run, pressed at a quarter, half and three quarters
    // of the run's time.
    std::vector<double> stopTimes;
    int stopsMissed = 0;
    for (double part : {0.25, 0.5, 0.75}) {
        Logon(data, database);
        TXlsLoadForm form(data);
        form.show();
        form.LoadSession(session);
        QElapsedTimer stopTimer;
        QTimer::singleShot(static_cast<int>(Median(formTimes) * part), &form, [&] {
            stopTimer.start();
            form.findChild<QPushButton*>(QStringLiteral("btnStop"))->click();
        });
        form.PressImport();
        if (stopTimer.isValid()) {
            stopTimes.push_back(Ms(stopTimer));
        } else {
            ++stopsMissed;  // the run ended before the click
        }
    }
    data.Logoff();

    const double cliMs = Median(cliTimes);
    const double formMs = Median(formTimes);
    std::printf("workbook                 %s, Sheet=All, %s rows imported\n",
                qPrintable(QFileInfo(book).fileName()), qPrintable(rows));
    std::printf("tavrio-cli run           %8.0f ms median of 3, CPU %.0f ms (exit %d)\n", cliMs,
                Median(cliCpu), exitCode);
    std::printf("form Import              %8.0f ms median of 3, CPU %.0f ms\n", formMs,
                Median(formCpu));
    std::printf("form / tavrio-cli        %8.2f elapsed, %.2f CPU (goal <= 1.20)\n", formMs / cliMs,
                Median(formCpu) / Median(cliCpu));
    std::printf("largest event-loop gap   %8lld ms over 3 runs (goal <= 50)\n",
                static_cast<long long>(gap));
    if (!stopTimes.empty()) {
        std::printf("Stop to end of run       %8.1f ms worst of %zu (goal <= 50)%s\n",
                    *std::max_element(stopTimes.begin(), stopTimes.end()), stopTimes.size(),
                    stopsMissed > 0 ? "; some runs ended before Stop" : "");
    } else {
        std::printf("Stop to end of run       every run ended before Stop was pressed\n");
    }
    for (const auto& [name, ms] : choose) {
        std::printf("choose %-17s %8.1f ms median of 3 (goal <= 500)\n", qPrintable(name), ms);
    }
    return 0;
}
