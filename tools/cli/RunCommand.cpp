// tavrio-cli run: a saved import session, unattended.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "database/DataOperator.h"
#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "engine/ExcelLoadConfig.h"
#include "engine/ImportJob.h"
#include "engine/SessionSettings.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/HeadlessServices.h"
#include "platform/LogLine.h"
#include "tools/cli/Commands.h"
#include "tools/cli/Logon.h"
#include "tools/cli/Options.h"
#include "tools/cli/TerminalProgress.h"

namespace tavrio::cli {

namespace {

const char kRunHelp[] =
    "Usage: tavrio-cli run [--database FILE] [--user NAME] --session FILE [--log FILE]\n"
    "                      [--sql FILE [--unicode]]\n"
    "\n"
    "Runs a saved import session (.xlf) as the import form's Import does: the workbook, the\n"
    "sheet by name (\"All\" in any letter case for all sheets in turn), the header flag,\n"
    "columns, fields, NULLIF values, rows to skip and to load, load type and update key. A\n"
    "relative workbook path is taken from the session file's folder.\n"
    "\n"
    "  --database FILE  the database to import into\n"
    "  --user NAME      its user; the password comes from TAVRIO_PASSWORD or, when the\n"
    "                   database asks for one and a terminal is attached, from a prompt\n"
    "  --session FILE   the session file; its extension must be exactly .xlf\n"
    "  --log FILE       append the run's log lines (time-stamped) to FILE\n"
    "  --sql FILE       write the statements into a SQL script instead (needs no database)\n"
    "  --unicode        write the script as UTF-16LE with a byte order mark\n"
    "\n"
    "On a terminal the progress line is shown a few times a second; the final line (rows\n"
    "written, time, failed rows) is always printed. Row errors go to the log file, or to\n"
    "standard error when no log file is named. Ctrl+C stops before the next row; every row\n"
    "written stays.\n"
    "\n"
    "Exit status: 0 every row was written; 1 rows failed; 2 the run could not start or ended\n"
    "with an error (message on standard error).\n";

volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void RequestStop(int) {
    gStopRequested = 1;
}

// Hands a stop request (Ctrl+C, SIGTERM) to the loader between rows.
class TSignalPump : public TMessagePump {
public:
    explicit TSignalPump(TDataLoader& loader) : FLoader(loader) {}
    void ProcessMessages() override {
        if (gStopRequested != 0 && !FStopped) {
            FStopped = true;
            FLoader.Stop();
            FLoader.Log("Stopped");
        }
    }
    bool Stopped() const { return FStopped; }

private:
    TDataLoader& FLoader;
    bool FStopped = false;
};

bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

void Fail(const std::string& logFile, const std::string& message) {
    std::fprintf(stderr, "tavrio-cli: %s\n", message.c_str());
    try {
        AppendLogLine(logFile, message);
    } catch (const std::exception&) {
        // The message is on standard error already.
    }
}

}  // namespace

int RunCommand(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        std::fputs(kRunHelp, stdout);
        return 0;
    }
    const TOptions options(args, {"database", "user", "session", "log", "sql"}, {"unicode"});
    const std::string database = options.Value("database");
    const std::string sessionFile = options.Value("session");
    const std::string logFile = options.Value("log");
    const std::string scriptFile = options.Value("sql");
    if (sessionFile.empty() || !options.Positional().empty() ||
        (database.empty() && scriptFile.empty()) ||
        (options.Has("unicode") && scriptFile.empty())) {
        std::fputs(kRunHelp, stderr);
        return 2;
    }
    InstallCommandLineServices(logFile);
    namespace fs = std::filesystem;

    TDataOperator& data = DataOperator();
    if (!database.empty()) {
        try {
            LogonDatabase(data, database, options.Value("user"));
        } catch (const std::exception& e) {
            Fail(logFile, e.what());
            Fail(logFile, "can not logon database.");
            return 2;
        }
    }
    std::error_code error;
    if (!fs::is_regular_file(sessionFile, error)) {
        Fail(logFile, fs::exists(sessionFile, error)
                          ? sessionFile + " is not a valid session file."
                          : "session file: " + sessionFile + " not exists.");
        return 2;
    }
    if (fs::path(sessionFile).extension() != ".xlf") {
        Fail(logFile, sessionFile + " is not a valid session file.");
        return 2;
    }

    TConfig config(&data);
    TDataLoader loader;
    TTerminalProgress progress;
    TStreamLogView errorLog(stderr);
    TSignalPump pump(loader);
    loader.SetMessagePump(&pump);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    try {
        TExcelLoadConfig session;
        session.LoadFromFile(sessionFile);
        fs::path workbook = session.DataFile;
        if (!workbook.empty() && workbook.is_relative()) {
            workbook = fs::path(sessionFile).parent_path() / workbook;
        }
        if (session.DataFile.empty() || !fs::is_regular_file(workbook, error)) {
            throw TException("Can not open file " + session.DataFile);
        }
        TExcelReader reader;
        reader.SetFileName(workbook.string());
        reader.Open();
        SelectSessionSheet(session, reader);
        const TNameValueList tableFields =
            database.empty() ? TNameValueList() : data.GetFieldTypes("", session.Table);
        TImportSettings settings = SessionImportSettings(session, reader, tableFields);
        settings.LogFile = logFile;
        if (!scriptFile.empty()) {
            settings.Target = TImportTarget::Script;
            settings.ScriptFile = scriptFile;
            settings.Unicode = options.Has("unicode");
        }
        TImportJob job(config, loader, progress, logFile.empty() ? &errorLog : nullptr);
        job.PerformImport(settings, reader);
    } catch (const std::exception& e) {
        progress.Finish();
        Fail(logFile, e.what());
        return 2;
    }
    progress.Finish();
    if (!progress.Notice().empty()) {
        std::fprintf(stderr, "tavrio-cli: %s\n", progress.Notice().c_str());
    }
    std::printf("%s\n", progress.LastText().c_str());
    std::fflush(stdout);
    if (loader.GetOpenFailed() || pump.Stopped()) {
        if (loader.GetOpenFailed() && !logFile.empty()) {
            std::fprintf(stderr, "tavrio-cli: see %s\n", logFile.c_str());
        }
        return 2;
    }
    return loader.GetFailedRows() > 0 ? 1 : 0;
}

}  // namespace tavrio::cli
