// The query window on a PostgreSQL server over a large table: a timed command, not a Google
// Benchmark. Prints the time to show the first page of "select *" on 1,000,000 rows x 10 columns
// (the window's first select, which also connects, and again), until the rows are counted, to
// scroll to the last row, and the window's memory growth after scrolling through the result; then
// how long Break Execute takes to end "select pg_sleep(30)" (five times, from the click to the
// window taking statements again).
//
// Usage: bench_ui_server_query_window <server address> [rows]   (offscreen; the table "big" is
// made anew in the address's database). bench/ui_server_query_window.sh starts a throw-away
// server and runs it.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "database/DataOperator.h"
#include "platform/NameValueList.h"
#include "ui/common/QtServices.h"
#include "ui/query/SqlForm.h"

using namespace tavrio;

namespace {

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

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <server address> [rows]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    InstallQtServices();
    TDataOperator data;
    TNameValueList logon;
    logon.SetValue("database", argv[1]);
    data.LogonWithParams(logon);
    const long rows = argc > 2 ? std::stol(argv[2]) : 1000000;

    QElapsedTimer fill;
    fill.start();
    data.ExecuteSql("drop table if exists big");
    data.ExecuteSql(
        "create table big as select g as id, 'Name ' || g as name, 'City ' || (g % 977) as city, "
        "g * 1.25 as amount, g % 100 as qty, timestamp '2024-01-01' as placed, "
        "'A note for row ' || g as note, 'C' || (g % 9999) as code, g / 7.0 as rate, "
        "g % 2 = 1 as flag from generate_series(1, " + std::to_string(rows) + ") g");
    data.ExecuteSql("alter table big add primary key (id)");
    std::printf("table of %ld rows x 10 columns filled in %.1f s\n", rows, fill.elapsed() / 1000.0);

    TSqlForm form(data);
    form.resize(1000, 700);
    form.show();
    Settle();
    const long before = ResidentKb();

    auto* grid = form.findChild<QTableView*>(QStringLiteral("SqlGrid"));
    QElapsedTimer timer;
    for (const char* run : {"first select of the window", "again"}) {
        timer.restart();
        form.SetSqlText(QStringLiteral("select * from big order by id"));
        form.RunSql();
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
    const QString last = grid->model()->index(grid->model()->rowCount() - 1, 0).data().toString();
    std::printf("scroll to last row:    %8.1f ms   (goal < 1000 ms), last id %s\n",
                timer.nsecsElapsed() / 1e6, qPrintable(last));
    // Through the middle too, so the page cache fills.
    timer.restart();
    for (int step = 1; step <= 50; ++step) {
        grid->scrollTo(grid->model()->index(static_cast<int>(rows * step / 51), 0));
        grid->repaint();
    }
    std::printf("50 jumps through the result: %6.1f ms\n", timer.nsecsElapsed() / 1e6);
    Settle();
    const long after = ResidentKb();
    std::printf("memory growth:         %8.1f MB   (goal < 50 MB)\n", (after - before) / 1024.0);

    auto* breakButton = form.findChild<QAbstractButton*>(QStringLiteral("tbBreak"));
    std::vector<double> cancels;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer sinceBreak;
        QTimer::singleShot(300, &form, [&] {
            sinceBreak.start();
            breakButton->click();
        });
        form.SetSqlText(QStringLiteral("select pg_sleep(30)"));
        form.RunSql();
        cancels.push_back(sinceBreak.nsecsElapsed() / 1e6);
    }
    std::sort(cancels.begin(), cancels.end());
    std::printf("Break on pg_sleep(30): %8.1f ms median, %.1f ms worst of 5   (goal < 1000 ms)\n",
                cancels[2], cancels.back());
    data.ExecuteSql("drop table big");
    return 0;
}
