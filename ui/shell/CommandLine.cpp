#include "ui/shell/CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include "database/DataOperator.h"
#include "engine/ProgressMonitor.h"
#include "engine/SessionRun.h"
#include "platform/Exception.h"
#include "platform/HeadlessServices.h"
#include "platform/NameValueList.h"
#include "platform/StopSignals.h"
#include "platform/TextTrim.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/QtText.h"
#include "ui/shell/BatchServices.h"
#include "ui/shell/MainForm.h"

namespace tavrio {

namespace {

const char* const kRunNames[] = {"database", "username", "password", "session", "logfile",
                                 "data",     "rejects",  "check",    "resume"};

const char kUsage[] =
    "Usage: tavrio database=FILE [username=NAME] [password=TEXT] session=FILE.xlf "
    "logfile=FILE.log\n"
    "             [data=FILE] [rejects=FILE] [check=1] [resume=1]\n"
    "\n"
    "Started with name=value arguments, tavrio runs a saved import session without a user: it\n"
    "logs on to the database, imports as the import form's Import does and ends, exactly as\n"
    "tavrio-cli run does. No window is shown and no display is needed. Names are matched\n"
    "without regard to letter case; the first argument of a name wins; values are trimmed,\n"
    "except a password, which is used exactly as given; quote values with blanks.\n"
    "\n"
    "  database=FILE   the database file (.mdb, .accdb)\n"
    "  username=NAME   its user name\n"
    "  password=TEXT   its password; better set the environment variable TAVRIO_PASSWORD, which\n"
    "                  is used when no password argument is given (other users can read\n"
    "                  command lines)\n"
    "  session=FILE    the session file to run; its extension must be exactly .xlf. Without a\n"
    "                  session the program only logs on and ends\n"
    "  logfile=FILE    receives the run's time-stamped lines: logon and session errors, the\n"
    "                  import's log. Without it they go to standard error\n"
    "  data=FILE       a workbook to read in place of the session's (a mended reject workbook)\n"
    "  rejects=FILE    where the rows that fail are written as a workbook (.xlsx); without it\n"
    "                  beside the log file, or beside the workbook when no log file is named\n"
    "  check=1         runs the import and rolls it back: nothing changes; the rows that would\n"
    "                  fail are logged, counted and written to the reject workbook\n"
    "  resume=1        goes on after the last row the log file records as committed (needs\n"
    "                  logfile, of an earlier run of the same session, workbook and table)\n"
    "  help=1          prints this text\n"
    "\n"
    "Exit codes: 0 every row was written (or nothing was asked beyond the logon); 1 the run\n"
    "ended but rows failed, or the database failed after some rows were kept; 2 nothing was\n"
    "imported or the run did not end by itself (logon failed, session file missing or invalid,\n"
    "a workbook, sheet or column the session names is missing, an error ended the run, the run\n"
    "was stopped by Ctrl+C or SIGTERM, the database failed before any row was kept) or the\n"
    "arguments name none of the above (this text is printed on standard error).\n"
    "\n"
    "For scripts, tavrio-cli run does the same without the window library.\n";

}  // namespace

TCommandLineArguments::TCommandLineArguments(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            FWantsHelp = true;
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const std::string name = LowerCaseAscii(Trimmed(ToUtf8(argument.left(equals))));
        if (name == "help") {
            FWantsHelp = true;
        }
        if (!Has(name)) {
            // A password is used exactly as given: blanks at its ends are part of it.
            const std::string value = ToUtf8(argument.mid(equals + 1));
            FPairs.emplace_back(name, name == "password" ? value : std::string(Trimmed(value)));
        }
    }
}

std::string TCommandLineArguments::Value(std::string_view name) const {
    for (const auto& [key, value] : FPairs) {
        if (SameTextAscii(key, name)) {
            return value;
        }
    }
    return {};
}

bool TCommandLineArguments::Has(std::string_view name) const {
    for (const auto& pair : FPairs) {
        if (SameTextAscii(pair.first, name)) {
            return true;
        }
    }
    return false;
}

bool TCommandLineArguments::NamesARun() const {
    for (const char* name : kRunNames) {
        if (Has(name)) {
            return true;
        }
    }
    return false;
}

namespace {

// A yes/no argument: 1, yes, true or 0, no, false in any letter case; empty is no.
bool Switch(const TCommandLineArguments& args, std::string_view name) {
    const std::string value = LowerCaseAscii(args.Value(name));
    if (value.empty() || value == "0" || value == "no" || value == "false") {
        return false;
    }
    if (value == "1" || value == "yes" || value == "true") {
        return true;
    }
    throw TException(std::string(name) + "=" + args.Value(name) + ": give " + std::string(name) +
                     "=1 to turn it on, or leave it out.");
}

}  // namespace

TSessionRunRequest RunRequestFrom(const TCommandLineArguments& args) {
    TSessionRunRequest request;
    request.SessionFile = args.Value("session");
    request.LogFile = args.Value("logfile");
    request.DataFile = args.Value("data");
    request.RejectsFile = args.Value("rejects");
    request.Check = Switch(args, "check");
    request.Resume = Switch(args, "resume");
    return request;
}

std::optional<int> RunCommandLine(TDataOperator& data, TMainForm& mainForm,
                                  const QStringList& arguments) {
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    const TCommandLineArguments args(arguments);
    if (args.WantsHelp()) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.NamesARun()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const std::string log = args.Value("logfile");
    const TBatchServices services(log);
    // What the arguments ask is checked before the logon: a mistyped switch runs nothing.
    TSessionRunRequest request;
    try {
        request = RunRequestFrom(args);
    } catch (const std::exception& e) {
        WriteBatchLine(log, e.what());
        return 2;
    }
    // A stop signal from here on ends the run cleanly, also one that comes as the run ends or
    // while the program exits.
    TStopSignals::InstallForProcess();

    TNameValueList logon;
    logon.SetValue("database", args.Value("database"));
    logon.SetValue("username", args.Value("username"));
    std::string password = args.Value("password");
    if (password.empty()) {
        if (const char* fromEnvironment = std::getenv("TAVRIO_PASSWORD")) {
            password = fromEnvironment;
        }
    }
    logon.SetValue("password", password);
    bool loggedOn = false;
    try {
        loggedOn = data.LogonWithParams(logon);
    } catch (const std::exception& e) {
        WriteBatchLine(log, e.what());
    }
    if (!loggedOn) {
        WriteBatchLine(log, "can not logon database.");
        return 2;
    }
    mainForm.SetLoggedOnActions();

    if (request.SessionFile.empty()) {
        return 0;
    }
    // The same run as tavrio-cli run: one runner below the windows, no import form.
    TNullProgressMonitor progress;
    TStreamLogView errorLog(stderr);
    TSessionRunner runner(data, progress);
    runner.SetLogView(&errorLog);
    if (log.empty()) {
        runner.SetErrorHandler([](const std::string& message) { WriteBatchLine({}, message); });
    }
    return static_cast<int>(runner.Run(request));
}

}  // namespace tavrio
