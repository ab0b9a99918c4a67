#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "engine/SessionRun.h"
#include "ui/common/ChildWindow.h"

namespace tavrio {

class TDataOperator;
class TMainForm;

// The arguments of an unattended run: name=value pairs. Names are compared without regard to
// letter case and the first argument with a name wins; values are trimmed. Arguments without "="
// are ignored. Texts are UTF-8.
class TCommandLineArguments {
public:
    explicit TCommandLineArguments(const QStringList& arguments);

    // The value of the first argument with this name; empty when there is none.
    std::string Value(std::string_view name) const;
    bool Has(std::string_view name) const;
    // Whether the usage text was asked for: help=..., --help or -h.
    bool WantsHelp() const { return FWantsHelp; }
    // Whether any argument has one of the names of a run (database, username, password, session,
    // logfile, data, rejects, check, resume).
    bool NamesARun() const;
    // The first name that is none of a run's names nor help; empty when every name is known.
    std::string UnknownName() const;

private:
    std::vector<std::pair<std::string, std::string>> FPairs;
    bool FWantsHelp = false;
};

// The run request the arguments ask for: session, logfile, data (a workbook in place of the
// session's), rejects (the reject workbook), check=1 and resume=1. A check or resume value other
// than 1, 0, yes, no, true or false (any letter case) or empty raises TException naming it.
TSessionRunRequest RunRequestFrom(const TCommandLineArguments& args);

// The unattended run of a saved session, started with name=value arguments:
//   database=FILE [username=NAME] [password=TEXT] session=FILE.xlf logfile=FILE.log
//   [data=FILE] [rejects=FILE] [check=1] [resume=1]
// With no arguments returns nothing at once (the program goes on interactively). Otherwise logs
// on (the password from the password argument, else from the environment variable
// TAVRIO_PASSWORD), runs the session with the same runner as tavrio-cli run (TSessionRunner, no
// import form) and returns the program's exit code (TRunExit; 2 also when the logon fails). Its
// own lines, time-stamped, and every message box and provider notice of the run go to
// the log file (to standard error when none is named); modal dialogs and file dialogs are
// answered at once with Cancel, so the run never waits. A password is never written anywhere.
// The run logs on and runs on `data`, the data operator of `mainForm`.
std::optional<int> RunCommandLine(TDataOperator& data, TMainForm& mainForm,
                                  const QStringList& arguments);

}  // namespace tavrio
