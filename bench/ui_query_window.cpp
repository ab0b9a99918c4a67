// The query window over a large table: a timed command, not a Google Benchmark. Prints the time
// to show the first page of "select *" on 1,000,000 rows x 10 columns (the window's first select
// in the process, and again), until the rows are counted, to scroll to its last row,
// the window's memory growth, a 10,000-statement insert script, and the sqlite3 shell's time for
// the same select written to /dev/null.
//
// Usage: bench_ui_query_window [rows]   (run with QT_QPA_PLATFORM=offscreen)
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "database/DataOperator.h"
#include "database/provider/Catalog.h"
#include "ui/common/QtServices.h"
#include "ui/common/QtText.h"
#include "ui/query/SqlForm.h"

using namespace tavrio;

namespace {

// Resident memory in kB from /proc/self/status. substr(6) skips "VmRSS:" and stol skips the spaces
// and stops before " kB", so "VmRSS:   123456 kB" gives 123456. Gives 0 if the line is not found.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Five event passes, so pending show, layout and paint work is done before memory is read or a
// timer starts.
void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Only when no platform is set, so a real display can still be chosen from the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    InstallQtServices();
    TDataOperator data;
    // Optional row count; std::stol throws on an argument that is not a number.
    const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
    QTemporaryDir folder;
    const std::string file = ToUtf8(folder.filePath(QStringLiteral("bench.accdb")));
    TCatalog().Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
    TConnection& connection = data.Connection();
    connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file +
                                   ";User ID=;Jet OLEDB:Database Password=");
    connection.Open();
    connection.Execute(
        "create table [Big] ([ID] Long, [Name] Text(40), [City] Text(30), [Amount] Double, "
        "[Qty] Long, [Placed] Date, [Note] Text(60), [Code] Text(10), [Rate] Double, [Flag] "
        "YesNo)");
    QElapsedTimer fill;
    fill.start();
    // A recursive select counts x from 1 to rows and derives every column from x: x = 978 gives
    // City 'City 1', Qty 78, Code 'C978', and Flag 0, while odd rows get -1.
    connection.Execute(
        "insert into [Big] with recursive c(x) as (select 1 union all select x + 1 from c where "
        "x < " + std::to_string(rows) + ") select x, 'Name ' || x, 'City ' || (x % 977), x * 1.25, "
        "x % 100, '2024-01-01 00:00:00', 'A note for row ' || x, 'C' || (x % 9999), x / 7.0, "
        "-(x % 2) from c");
    std::printf("table of %ld rows x 10 columns filled in %.1f s\n", rows, fill.elapsed() / 1000.0);

    TSqlForm form(data);
    form.resize(1000, 700);
    form.show();
    Settle();
    // Baseline taken after the window is shown and settled, so growth counts only the selects and
    // scrolling.
    const long before = ResidentKb();

    auto* grid = form.findChild<QTableView*>(QStringLiteral("SqlGrid"));
    QElapsedTimer timer;
    // Two passes: the first carries whatever the process's first select costs, the second shows
    // the steady time.
    for (const char* run : {"first select of the process", "again"}) {
        timer.restart();
        form.SetSqlText(QStringLiteral("select * from [Big]"));
        form.RunSql();
        // repaint paints at once, so the first-page time includes painting the grid.
        grid->repaint();
        const double firstPage = timer.nsecsElapsed() / 1e6;
        std::printf("first page shown (%s): %8.1f ms   (goal < 200 ms), %d rows in the grid\n",
                    run, firstPage, grid->model()->rowCount());
        // The count follows through the event loop.
        while (grid->model()->canFetchMore(QModelIndex())) {
            QApplication::processEvents();
        }
        std::printf("  rows counted:        %8.1f ms after Run, %d rows in the grid\n",
                    timer.nsecsElapsed() / 1e6, grid->model()->rowCount());
    }

    timer.restart();
    grid->scrollToBottom();
    grid->repaint();
    // The last row's ID is read back to show the grid really reached the end.
    const QString last = grid->model()->index(grid->model()->rowCount() - 1, 0).data().toString();
    const double scroll = timer.nsecsElapsed() / 1e6;
    std::printf("scroll to last row:    %8.1f ms   (goal < 1000 ms), last ID %s\n", scroll,
                qPrintable(last));
    // Scroll through the middle too, so the page cache fills.
    for (int step = 1; step <= 50; ++step) {
        // Fifty jumps at rows * step / 51, computed in long before the cast: for 1,000,000 rows,
        // step 1 lands on row 19607 and step 50 on row 980392.
        grid->scrollTo(grid->model()->index(static_cast<int>(rows * step / 51), 0));
        grid->repaint();
    }
    Settle();
    const long after = ResidentKb();
    // The kB difference over 1024 gives MB.
    std::printf("memory growth:         %8.1f MB   (goal < 50 MB)\n", (after - before) / 1024.0);

    std::string script;
    for (int i = 0; i < 10000; ++i) {
        // IDs 0 down to -9999 keep the script's rows apart from the filled IDs 1 to rows.
        script += "insert into [Big] ([ID], [Name]) values (" + std::to_string(-i) + ", 'script " +
                  std::to_string(i) + "');\n";
    }
    form.SetSqlText(ToQString(script));
    timer.restart();
    form.RunSql();
    std::printf("10,000-statement script: %6.1f ms   (goal < 2000 ms)\n",
                timer.nsecsElapsed() / 1e6);

    // The connection is closed before the sqlite3 shell opens the same file.
    connection.Close();
    QProcess shell;
    shell.setStandardOutputFile(QStringLiteral("/dev/null"));
    timer.restart();
    shell.start(QStringLiteral("sqlite3"),
                {ToQString(file), QStringLiteral("select * from Big")});
    // Waits at most 600000 ms, ten minutes; a timeout, failed start or nonzero exit prints the
    // process's error text instead of a time.
    if (shell.waitForFinished(600000) && shell.exitCode() == 0) {
        std::printf("sqlite3 shell, same select to /dev/null: %.1f ms\n",
                    timer.nsecsElapsed() / 1e6);
    } else {
        std::printf("sqlite3 shell not run (%s)\n", qPrintable(shell.errorString()));
    }
    return 0;
}
