// tavrio-cli run: a saved import session, unattended.
#include <cstdio>
#include <string>

#include "database/DataOperator.h"
#include "database/postgres/PgConninfo.h"
#include "engine/SessionRun.h"
#include "platform/HeadlessServices.h"
#include "platform/LogLine.h"
#include "platform/StopSignals.h"
#include "tools/cli/Commands.h"
#include "tools/cli/FilePath.h"
#include "tools/cli/Logon.h"
#include "tools/cli/Options.h"
#include "tools/cli/TerminalProgress.h"

namespace tavrio::cli {

namespace {

// Printed to standard output with status 0 when any argument asks for help.
const char kRunHelp[] =
    "Usage: tavrio-cli run [--database FILE|SERVER] [--user NAME] --session FILE [--log FILE]\n"
    "                      [--data FILE] [--rejects FILE] [--check | --resume]\n"
    "                      [--sql FILE [--unicode]]\n"
    "\n"
    "Runs a saved import session (.xlf) as the import form's Import does: the workbook, the\n"
    "sheet by name (\"All\" in any letter case for all sheets in turn), the header flag,\n"
    "columns, fields, NULLIF values, rows to skip and to load, load type and update key. A\n"
    "relative workbook path is taken from the session file's folder.\n"
    "\n"
    "  --database FILE  the database to import into, or a PostgreSQL server's address\n"
    "                   (postgresql://USER@HOST:PORT/DATABASE; the user goes in the address)\n"
    "  --user NAME      its user; the password comes from TAVRIO_PASSWORD or, when the\n"
    "                   database asks for one and a terminal is attached, from a prompt\n"
    "  --session FILE   the session file; its extension must be exactly .xlf\n"
    "  --log FILE       append the run's log lines (time-stamped) to FILE\n"
    "  --data FILE      read this workbook instead of the session's (a reject workbook whose\n"
    "                   rows were mended, say); its cells show the texts the session's own\n"
    "                   workbook would show\n"
    "  --rejects FILE   write the rows that fail to this .xlsx workbook (default: the log file's\n"
    "                   name with .rejects.xlsx, or the workbook's without a log file)\n"
    "  --check          convert and write every row inside one transaction and roll it back:\n"
    "                   the database is left as it was; failures are reported as a run would\n"
    "  --resume         go on after the last row the log file (--log) records as committed by\n"
    "                   the last run of this session (a Replace runs again whole)\n"
    "  --sql FILE       write the statements into a SQL script instead (needs no database)\n"
    "  --unicode        write the script as UTF-16LE with a byte order mark (not for a\n"
    "                   PostgreSQL server, which reads UTF-8 only)\n"
    "\n"
    "On a terminal the progress line is shown a few times a second; the final line (rows\n"
    "written, time, failed rows) is always printed. Row errors go to the log file, or to\n"
    "standard error when no log file is named. Ctrl+C (or SIGTERM) stops before the next row;\n"
    "every row written stays, but a Replace keeps the table's old rows unless it completes.\n"
    "When the database itself fails (a full disk, an I/O error, another program's lock, a lost\n"
    "connection to the server) the run stops there and says how many rows of the run the\n"
    "database holds.\n"
    "\n"
    "Into a server the session's Schema names the schema (the first of the search path when\n"
    "empty), each field's type is the server's type name (a numeric type code of a session\n"
    "saved for a file stands for the nearest server type), a text cell of a date field is read\n"
    "with the field's date format, and LoadOption chooses Copy (batches of COPY, the default) or\n"
    "Insert (a prepared statement per row). A row the server refuses is logged with its row and\n"
    "the server's message; the other rows land.\n"
    "\n"
    "The rows that fail go to a reject workbook with the source's header row and columns, and\n"
    "two more columns (where each row came from, and why it failed); mend them and run the\n"
    "session again with --data on it.\n"
    "\n"
    "Exit status: 0 every row was written; 1 rows failed, or the database failed after some\n"
    "rows were kept; 2 the run could not start, ended with an error, was stopped, or the\n"
    "database failed before any row was kept (message on standard error).\n";

// Checks every argument, so help wins even when other arguments are wrong or come after "--".
bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

// Also handed to the runner as its error handler, so the runner's errors get the same prefix.
void PrintError(const std::string& message) {
    std::fprintf(stderr, "tavrio-cli: %s\n", message.c_str());
}

// Prints first, so the message reaches standard error even when the log line cannot be appended.
// Any failure to append is swallowed.
void Fail(const std::string& logFile, const std::string& message) {
    PrintError(message);
    try {
        AppendLogLine(logFile, message);
    } catch (const std::exception&) {
        // The message is on standard error already.
    }
}

// After a failure, says which file named on the command line is not there, as given and as
// resolved (a relative name is taken from the current folder).
void NoteMissing(const std::string& option, const std::string& given) {
    // MissingFileNote returns an empty text when there is nothing to report.
    if (const std::string note = MissingFileNote(option, given); !note.empty()) {
        PrintError(note);
    }
}

}  // namespace

// Usage errors escape as TUsageError to main, which prints them with the command's hint and exits
// with 2. Otherwise the runner's exit value becomes the status.
int RunCommand(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        std::fputs(kRunHelp, stdout);
        return 0;
    }
    // Parsing throws before anything else happens; values come from the first set and bare flags
    // from the second.
    const TOptions options(args, {"database", "user", "session", "log", "sql", "data", "rejects"},
                           {"unicode", "check", "resume"});
    const std::string database = options.Value("database");
    const std::string sessionFile = options.Required("session");
    const std::string logFile = options.Value("log");
    const std::string scriptFile = options.Value("sql");
    if (!options.Positional().empty()) {
        throw TUsageError("unexpected argument '" + options.Positional()[0] + "'");
    }
    // Either target is enough. With both given, the database is still logged on while the request
    // targets the script.
    if (database.empty() && scriptFile.empty()) {
        throw TUsageError("--database is missing (or --sql FILE to write a SQL script)");
    }
    if (options.Has("unicode") && scriptFile.empty()) {
        throw TUsageError("--unicode goes with --sql FILE only");
    }
    // --check and --resume each need the database target, so each one is refused together with
    // --sql.
    for (const char* mode : {"check", "resume"}) {
        if (options.Has(mode) && !scriptFile.empty()) {
            throw TUsageError(std::string("--") + mode + " and --sql exclude each other");
        }
    }
    if (options.Has("check") && options.Has("resume")) {
        throw TUsageError("--check and --resume exclude each other");
    }
    // Installed before the logon, so the logon's message boxes and notices already reach standard
    // error and the log file.
    InstallCommandLineServices(logFile);
    // A stop signal from here on ends the run cleanly, also one that comes as the run ends or
    // while the program exits.
    TStopSignals::InstallForProcess();

    TDataOperator data;
    if (!database.empty()) {
        try {
            // Skipped when only a script is written; the data operator then stays logged off.
            LogonDatabase(data, database, options.Value("user"));
        } catch (const std::exception& e) {
            // The database's own reason comes first, then the generic line, each on standard error
            // and in the log.
            Fail(logFile, e.what());
            Fail(logFile, "can not logon database.");
            // A server's address is no file, so the missing-file note only applies to a file path.
            if (!IsServerDatabase(database)) {
                NoteMissing("--database", database);
            }
            return 2;
        }
    }
    // The runner reports progress through this object, sends its log view's lines to standard
    // error, and reports errors through PrintError.
    TTerminalProgress progress;
    TStreamLogView errorLog(stderr);
    TSessionRunner runner(data, progress);
    runner.SetLogView(&errorLog);
    runner.SetErrorHandler(PrintError);
    TSessionRunRequest request;
    request.SessionFile = sessionFile;
    request.LogFile = logFile;
    request.DataFile = options.Value("data");
    request.RejectsFile = options.Value("rejects");
    request.Check = options.Has("check");
    request.Resume = options.Has("resume");
    // Without --sql the request keeps its default target.
    if (!scriptFile.empty()) {
        request.Target = TImportTarget::Script;
        request.ScriptFile = scriptFile;
        request.Unicode = options.Has("unicode");
    }
    const TRunExit exit = runner.Run(request);
    // The progress line is finished before the final line below is printed.
    progress.Finish();
    const TDataLoader& loader = runner.Loader();
    // The summary is printed only when the runner recorded no error; on error its message has
    // already gone through PrintError.
    if (runner.Error().empty()) {
        if (!progress.Notice().empty()) {
            std::fprintf(stderr, "tavrio-cli: %s\n", progress.Notice().c_str());
        }
        std::printf("%s\n", progress.LastText().c_str());
        if (!loader.GetRejectsFile().empty()) {
            // For 1 row this prints "1 row that failed is in FILE"; for 3 rows, "3 rows that
            // failed are in FILE".
            std::printf("%d %s that failed %s in %s\n", loader.GetRejectedRows(),
                        loader.GetRejectedRows() == 1 ? "row" : "rows",
                        loader.GetRejectedRows() == 1 ? "is" : "are",
                        loader.GetRejectsFile().c_str());
        }
        // Pushes the summary out before any notes that follow on standard error.
        std::fflush(stdout);
    }
    // The reason an input file failed to open is in the log, so the user is pointed there.
    if (loader.GetOpenFailed() && !logFile.empty()) {
        std::fprintf(stderr, "tavrio-cli: see %s\n", logFile.c_str());
    }
    // After any incomplete run, a missing session or data file is named as given and as resolved.
    if (exit != TRunExit::Complete) {
        NoteMissing("--session", sessionFile);
        NoteMissing("--data", options.Value("data"));
    }
    // TRunExit values are the process exit statuses themselves: 0, 1 or 2 as listed in the help.
    return static_cast<int>(exit);
}

}  // namespace tavrio::cli
