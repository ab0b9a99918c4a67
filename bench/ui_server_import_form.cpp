// The import form against tavrio-cli on a PostgreSQL server, side by side in one run (offscreen
// platform): the benchmark workbook imported into public.bench by COPY through the form (server
// session loaded, Import pressed) and through `tavrio-cli run` with the same session,
// alternately, three times each; the largest gap between two event-processing passes during the
// form's run (from the press to the run's return).
//
//   bench_ui_server_import_form SERVER FOLDER
//
// SERVER is the server's address (postgresql://user@host:port/db; a password comes from
// PGPASSWORD or ~/.pgpass, never from the address, as the tool gets the address on its command
// line). FOLDER holds what `bench/data/make_run_bench.py FOLDER --server` writes: bench.xls
// (100,000 data rows x 10 columns on two sheets), bench-copy.xlf (Sheet=All into public.bench,
// LoadOption=Copy) and create-pg.sql. The table is made anew, emptied by TRUNCATE before each
// run outside the timing, and must hold the 100,000 rows after each. bench/ui_server_import_form.sh
// starts a throw-away server and runs it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "UiBenchSupport.h"
#include "database/DataOperator.h"
#include "database/postgres/PgConninfo.h"
#include "database/postgres/PgConnection.h"
#include "platform/NameValueList.h"
#include "platform/UiServices.h"
#include "ui/common/Application.h"
#include "ui/common/QtServices.h"
#include "ui/import/XlsLoadForm.h"

using namespace tavrio;
using namespace tavrio::bench;

namespace {

constexpr std::int64_t kRows = 100000;

// A message the form would show in a modal box goes to standard error instead, and fails the
// benchmark: nobody is there to close the box.
class TPrintedMessages : public TMessageBox {
public:
    void ShowMessage(std::string_view text) override {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
        ++Count;
    }
    int Count = 0;
};

// The rows public.bench holds.
std::int64_t CountRows(TDataOperator& data) {
    return std::stoll(data.Server().QueryValue("select count(*) from public.bench").value_or("-1"));
}

// The table emptied and its dirty pages written, so no run pays for the one before.
void Empty(TDataOperator& data) {
    data.ExecuteSql("truncate public.bench");
    data.ExecuteSql("checkpoint");
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "bench_ui_server_import_form: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    // The Options menu's load option is read from a settings file of its own, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    InstallQtServices();
    TPrintedMessages messages;
    SetMessageBoxService(&messages);

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2 || !IsServerDatabase(args[0].toStdString())) {
        std::fprintf(stderr, "usage: bench_ui_server_import_form SERVER FOLDER\n");
        return 2;
    }
    const std::string server = args[0].toStdString();
    if (RedactedConninfo(server) != server) {
        return Fail("give the password through PGPASSWORD or ~/.pgpass, not in the address");
    }
    const QDir folder(args[1]);
    const QString session = folder.filePath(QStringLiteral("bench-copy.xlf"));
    QFile create(folder.filePath(QStringLiteral("create-pg.sql")));
    if (!QFile::exists(session) || !create.open(QIODevice::ReadOnly)) {
        return Fail(args[1].toStdString() +
                    " lacks bench-copy.xlf or create-pg.sql (bench/data/make_run_bench.py "
                    "FOLDER --server)");
    }

    TDataOperator data;
    std::vector<double> cliTimes;
    std::vector<double> formTimes;
    std::vector<double> cliCpu;
    std::vector<double> formCpu;
    std::vector<double> loadTimes;
    std::int64_t gap = 0;
    try {
        TNameValueList logon;
        logon.SetValue("database", server);
        data.LogonWithParams(logon);
        data.ExecuteSql("drop table if exists public.bench");
        data.ExecuteSql(create.readAll().toStdString());

        const QString cli = QStringLiteral(TAVRIO_CLI);
        for (int i = 0; i < 3; ++i) {
            Empty(data);
            QElapsedTimer timer;
            double cpu = CpuMs(RUSAGE_CHILDREN);
            timer.start();
            QProcess process;
            process.start(cli, {"run", "--database", args[0], "--session", session});
            process.waitForFinished(-1);
            cliTimes.push_back(Ms(timer));
            cliCpu.push_back(CpuMs(RUSAGE_CHILDREN) - cpu);
            std::int64_t rows = CountRows(data);
            if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
                rows != kRows) {
                std::fprintf(stderr, "%s", process.readAllStandardError().constData());
                return Fail("tavrio-cli run exited with " + std::to_string(process.exitCode()) +
                            " and left " + std::to_string(rows) + " rows");
            }

            Empty(data);
            TXlsLoadForm form(data);
            form.show();
            QApplication::processEvents();
            // Loading the session opens the workbook before Import; the tool opens it inside its
            // timed run.
            timer.restart();
            form.LoadSession(session);
            QApplication::processEvents();
            loadTimes.push_back(Ms(timer));
            if (messages.Count > 0 || form.IsReadingWorkbook()) {
                return Fail("the form did not load " + session.toStdString());
            }
            cpu = CpuMs(RUSAGE_SELF);
            timer.restart();
            form.PressImport();
            formTimes.push_back(Ms(timer));
            formCpu.push_back(CpuMs(RUSAGE_SELF) - cpu);
            gap = std::max(gap, form.LastRunLongestGapMs());
            rows = CountRows(data);
            if (form.LastOutcome() != TImportOutcome::Complete || messages.Count > 0 ||
                rows != kRows) {
                return Fail("the form's run did not complete and left " + std::to_string(rows) +
                            " rows");
            }
        }
        data.ExecuteSql("drop table public.bench");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    data.Logoff();

    const auto runs = [](const std::vector<double>& times) {
        std::string text;
        for (double ms : times) {
            text += std::to_string(static_cast<long long>(ms + 0.5)) + " ";
        }
        return text;
    };
    const double cliMs = Median(cliTimes);
    const double formMs = Median(formTimes);
    std::printf("workbook                 bench.xls, Sheet=All, LoadOption=Copy into public.bench, "
                "%lld rows after each run\n",
                static_cast<long long>(kRows));
    std::printf("tavrio-cli run           runs (ms) %s\n", runs(cliTimes).c_str());
    std::printf("form Import              runs (ms) %s\n", runs(formTimes).c_str());
    std::printf("tavrio-cli run           %8.0f ms median of 3, CPU %.0f ms\n", cliMs,
                Median(cliCpu));
    std::printf("form Import              %8.0f ms median of 3, CPU %.0f ms\n", formMs,
                Median(formCpu));
    std::printf("form session loaded      %8.0f ms median of 3 (workbook opened, before Import)\n",
                Median(loadTimes));
    std::printf("form / tavrio-cli        %8.2f elapsed, %.2f CPU (goal <= 1.20)\n", formMs / cliMs,
                Median(formCpu) / Median(cliCpu));
    std::printf("form load + Import / cli %8.2f elapsed\n", (Median(loadTimes) + formMs) / cliMs);
    std::printf("largest event-loop gap   %8lld ms over 3 runs (goal <= 50)\n",
                static_cast<long long>(gap));
    return 0;
}
