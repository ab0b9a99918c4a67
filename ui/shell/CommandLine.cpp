/*
 * Turns command-line arguments into an unattended session run. TCommandLineArguments keeps
 * name=value pairs, and RunCommandLine checks them in order: help prints and exits 0, arguments
 * naming no run print the usage line and exit 2, an unknown name or a bad switch exits 2 having
 * run nothing. Only then does it log on. A failed logon exits 2, and no session file exits 0 after
 * the logon. Otherwise the exit code is the session runner's result. TBatchServices stays
 * installed from the switch check until the function returns.
 */
#include "ui/shell/CommandLine.h"

#include <algorithm>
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
#include "ui/shell/ProgramArguments.h"

namespace tavrio {

namespace {

// These are the names that make the arguments a run; "help" is not among them. This list is
// separate from RunArgumentNames, which is used for the unknown-name check.
const char* const kRunNames[] = {"database", "username", "password", "session", "logfile",
                                 "data",     "rejects",  "check",    "resume"};

}  // namespace

TCommandLineArguments::TCommandLineArguments(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            FWantsHelp = true;
            continue;
        }
        // An argument without '=' is ignored unless it is --help or -h. The split is at the first
        // '=', so "password=a=b" gives the value "a=b".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        // Names are trimmed and lower-cased before storing, so " Session =x" is stored as
        // "session".
        const std::string name = LowerCaseAscii(Trimmed(ToUtf8(argument.left(equals))));
        if (name == "help") {
            FWantsHelp = true;
        }
        // The first occurrence of a name wins; later duplicates are dropped.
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
    // An absent name and an empty value both come back as an empty string.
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

std::string TCommandLineArguments::UnknownName() const {
    const std::vector<std::string>& known = RunArgumentNames();
    for (const auto& pair : FPairs) {
        // The match is exact, which is safe here because stored names are already lower-cased. The
        // first unknown name in argument order is the one reported.
        if (std::find(known.begin(), known.end(), pair.first) == known.end()) {
            return pair.first;
        }
    }
    return {};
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
    // For example, "check=Yes" lowers to "yes" and gives true, while "check=2" throws "check=2:
    // give check=1 to turn it on, or leave it out."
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
    // A bad switch throws out of here; RunCommandLine catches it and exits 2.
    request.Check = Switch(args, "check");
    request.Resume = Switch(args, "resume");
    return request;
}

std::optional<int> RunCommandLine(TDataOperator& data, TMainForm& mainForm,
                                  const QStringList& arguments) {
    if (arguments.isEmpty()) {
        // With no arguments at all, the command line handles nothing and the caller gets no exit
        // code.
        return std::nullopt;
    }
    const TCommandLineArguments args(arguments);
    if (args.WantsHelp()) {
        std::fputs(ProgramHelpText(), stdout);
        return 0;
    }
    if (!args.NamesARun()) {
        // Exit code 2 marks a usage error, as in the other rejections below.
        std::fputs(ProgramUsageLine(), stderr);
        return 2;
    }

    const std::string log = args.Value("logfile");
    // A mistyped name must not run something else than what was meant (chek=1 importing).
    if (const std::string unknown = args.UnknownName(); !unknown.empty()) {
        // For "chek=1", if NearestName returns "check", the line reads "unknown name chek=; did
        // you mean check=? Nothing was run." This is written before the batch services exist,
        // straight through WriteBatchLine.
        const std::string nearest = NearestName(unknown, RunArgumentNames());
        WriteBatchLine(log,
                       "unknown name " + unknown + "=" +
                           (nearest.empty() ? std::string() : "; did you mean " + nearest + "=?") +
                           " Nothing was run.");
        return 2;
    }
    // From here on, messages go to the log and every dialog is cancelled, so the logon and the run
    // never wait on a window.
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
    // An empty password, whether absent or given as "password=", falls back to the TAVRIO_PASSWORD
    // environment variable when that is set.
    if (password.empty()) {
        if (const char* fromEnvironment = std::getenv("TAVRIO_PASSWORD")) {
            password = fromEnvironment;
        }
    }
    logon.SetValue("password", password);
    bool loggedOn = false;
    try {
        // A logon can fail by returning false or by throwing. Either way it ends with "can not
        // logon database." and exit 2; a thrown message is logged first.
        loggedOn = data.LogonWithParams(logon);
    } catch (const std::exception& e) {
        WriteBatchLine(log, e.what());
    }
    if (!loggedOn) {
        WriteBatchLine(log, "can not logon database.");
        return 2;
    }
    // The main window is set to its logged-on actions, as after an interactive logon.
    mainForm.SetLoggedOnActions();

    if (request.SessionFile.empty()) {
        // With no session named, the run only checks the logon.
        return 0;
    }
    // The same run as tavrio-cli run: one runner below the windows, no import form.
    TNullProgressMonitor progress;
    // The runner's log view goes to standard error.
    TStreamLogView errorLog(stderr);
    TSessionRunner runner(data, progress);
    runner.SetLogView(&errorLog);
    if (log.empty()) {
        // With no log file, the runner's errors are still written, prefixed, to standard error.
        runner.SetErrorHandler([](const std::string& message) { WriteBatchLine({}, message); });
    }
    // The runner's result becomes the process's exit code.
    return static_cast<int>(runner.Run(request));
}

}  // namespace tavrio
