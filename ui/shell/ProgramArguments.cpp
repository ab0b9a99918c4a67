/*
 * Reads the program's arguments into a TProgramArguments before the application object exists.
 * ReadProgramArguments walks the arguments once: it flags help and version, skips Qt's options
 * (found in the two word tables) together with their values, checks name=value arguments against
 * RunArgumentNames, and keeps everything else as a file. NearestName offers a spelling for an
 * unknown name. Refuse ends the walk at the first bad argument. After the walk the kind is chosen
 * by precedence: help, then version, then an unattended run, which refuses any file.
 */
#include "ui/shell/ProgramArguments.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/EditDistance.h"
#include "platform/NameValueList.h"
#include "platform/TextTrim.h"

namespace tavrio {

namespace {

// Repeats the first four lines of kHelp; a refusal prints it after its reason, so a change to the
// usage must be made in both texts.
const char kUsageLine[] =
    "Usage: tavrio [Qt options] [FILE]\n"
    "       tavrio database=FILE [username=NAME] [password=TEXT] session=FILE.xlf "
    "logfile=FILE.log\n"
    "              [data=FILE] [rejects=FILE] [check=1] [resume=1]\n"
    "       tavrio --help | --version\n";

// Printed unchanged by ProgramHelpText. The names it lists should match RunArgumentNames, which
// alone decides which names are accepted.
const char kHelp[] =
    "Usage: tavrio [Qt options] [FILE]\n"
    "       tavrio database=FILE [username=NAME] [password=TEXT] session=FILE.xlf "
    "logfile=FILE.log\n"
    "              [data=FILE] [rejects=FILE] [check=1] [resume=1]\n"
    "       tavrio --help | --version\n"
    "\n"
    "Without name=value arguments tavrio shows the logon dialog and then its main window. A\n"
    "FILE given is opened once the logon has succeeded: a workbook in a new import form, a\n"
    "session file as Open Session opens it.\n"
    "\n"
    "Started with name=value arguments, tavrio runs a saved import session without a user: it\n"
    "logs on to the database, imports as the import form's Import does and ends, exactly as\n"
    "tavrio-cli run does. No window is shown and no display is needed. Names are matched\n"
    "without regard to letter case; the first argument of a name wins; values are trimmed,\n"
    "except a password, which is used exactly as given; quote values with blanks. A name that\n"
    "is none of those below is refused.\n"
    "\n"
    "Qt's standard options are accepted as well and change only how the windows look (for\n"
    "example -style Fusion, -reverse, -stylesheet FILE, -platform NAME).\n"
    "\n"
    "  FILE            a workbook (.xls, .xlsx) to open in a new import form, or a session\n"
    "                  file (.xlf) to open, after the logon\n"
    "  --help          prints this text and ends\n"
    "  -h              the same as --help\n"
    "  --version       prints the program's version and ends\n"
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
    "command line was refused (an unknown name or option; the reason is printed on standard\n"
    "error).\n"
    "\n"
    "For scripts, tavrio-cli run does the same without the window library.\n";

// Qt's options that take a value (the next argument, or after "=").
constexpr std::string_view kQtValueOptions[] = {"platform",
                                                "platformpluginpath",
                                                "platformtheme",
                                                "plugin",
                                                "qwindowgeometry",
                                                "qwindowicon",
                                                "qwindowtitle",
                                                "geometry",
                                                "title",
                                                "icon",
                                                "session",
                                                "style",
                                                "stylesheet",
                                                "display",
                                                "name",
                                                "visual",
                                                "qmljsdebugger",
                                                "fontengine",
                                                "dialogs",
                                                "ncols",
                                                "cmap",
                                                "inputstyle",
                                                "im",
                                                "bgcolor",
                                                "background",
                                                "fgcolor",
                                                "foreground",
                                                "btn",
                                                "button",
                                                "font",
                                                "fn",
                                                "xim"};
// Qt's options that stand alone.
constexpr std::string_view kQtSwitches[] = {"reverse", "widgetcount", "nograb",        "dograb",
                                            "sync",    "testability", "graphicssystem"};

// A linear, exact and case-sensitive search of a fixed table, so "-Style" matches no Qt option and
// is refused.
template <std::size_t N>
bool OneOf(std::string_view word, const std::string_view (&list)[N]) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

// name=value: a name of letters, digits and "_" before the first "=".
bool IsNameValue(std::string_view argument, std::string& name) {
    // The name ends at the first "=", so "a=b=c" has the name "a" and keeps "b=c" as its value.
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    // Blanks around the name are cut and letters are lowered, so " Database =x.mdb" yields
    // "database". A path such as "./a=b" or "C:\x=y" holds "." or ":" before the "=", so it is no
    // name=value and is later kept as a file.
    const std::string_view candidate = Trimmed(argument.substr(0, equals));
    if (candidate.empty()) {
        return false;
    }
    for (const char c : candidate) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    name = LowerCaseAscii(candidate);
    return true;
}

bool IsFile(const std::string& path) {
    // The error_code overload makes a missing or unreadable path count as "not a file" instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

TProgramArguments Refuse(std::string reason) {
    // A fresh result, so the RunArguments and Files gathered before the refusal are dropped.
    TProgramArguments result;
    result.Kind = TProgramArguments::TKind::Refused;
    result.Refusal = std::move(reason);
    return result;
}

}  // namespace

const std::vector<std::string>& RunArgumentNames() {
    // A function-local static, built once on the first call; every name is lower case because
    // IsNameValue lowers the name it compares.
    static const std::vector<std::string> names = {"database", "username", "password", "session",
                                                   "logfile",  "data",     "rejects",  "check",
                                                   "resume",   "help"};
    return names;
}

std::string NearestName(std::string_view name, const std::vector<std::string>& known) {
    std::string best;
    // The limit is max(2, length/2) + 1, and only a strictly smaller distance is taken. For
    // "sesion" (6 letters) the limit is 4, "session" is 1 edit away and is chosen. A one-letter
    // name still reaches 2 edits. On a tie the earlier name in `known` wins.
    std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 2) + 1;
    for (const std::string& candidate : known) {
        const std::size_t distance = EditDistance(name, candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

const char* ProgramHelpText() {
    return kHelp;
}

const char* ProgramUsageLine() {
    return kUsageLine;
}

TProgramArguments ReadProgramArguments(const std::vector<std::string>& arguments) {
    TProgramArguments result;
    bool help = false;
    bool version = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help and version are only flagged and the walk goes on, so "--help --bogus" is still
        // refused.
        if (argument == "--help" || argument == "-h") {
            help = true;
            continue;
        }
        if (argument == "--version") {
            version = true;
            continue;
        }
        // A lone "-" is no option and falls through to be kept as a file.
        if (argument.size() > 1 && argument.front() == '-') {
            std::string_view option(argument);
            // One or two dashes are stripped, so "-style" and "--style" are the same option, while
            // "---style" leaves "-style", which no table holds, and is refused.
            option.remove_prefix(option.starts_with("--") ? 2 : 1);
            const std::size_t equals = option.find('=');
            const std::string_view word = option.substr(0, equals);
            // A value option takes its value after "=" or as the next argument, which is skipped.
            // If the option is last, i passes the end and the loop stops. PlatformGiven lets
            // RunProgram leave the choice of window platform to Qt.
            if (OneOf(word, kQtValueOptions)) {
                result.PlatformGiven = result.PlatformGiven || word == "platform";
                if (equals == std::string_view::npos) {
                    ++i;  // its value
                }
                continue;
            }
            // A switch given with "=" (such as "-reverse=1") is no switch and is refused.
            if (OneOf(word, kQtSwitches) && equals == std::string_view::npos) {
                continue;
            }
            return Refuse("tavrio: unknown option " + argument +
                          "; tavrio --help lists the options");
        }
        std::string name;
        // The whole argument is stored as given, with its case and blanks; a repeated name is
        // stored again each time.
        if (IsNameValue(argument, name)) {
            const auto& known = RunArgumentNames();
            if (std::find(known.begin(), known.end(), name) != known.end()) {
                if (name == "help") {
                    help = true;
                }
                result.RunArguments.push_back(argument);
                continue;
            }
            // A file whose own name holds "=" is still a file.
            if (!IsFile(argument)) {
                // A known name is never checked against the disk, so a file named "session=x.xlf"
                // is always a run argument. Only an unknown name that is no existing file is
                // refused, e.g. "sesion=a.xlf" with "did you mean session=?".
                const std::string nearest = NearestName(name, known);
                return Refuse(
                    "tavrio: unknown name " + name + " in " + argument +
                    (nearest.empty() ? std::string() : "; did you mean " + nearest + "=?"));
            }
        }
        // An empty argument has no "=" and would otherwise become a file with no name.
        if (argument.empty()) {
            return Refuse("tavrio: an empty argument names no file");
        }
        result.Files.push_back(argument);
    }
    // Precedence decides the kind: "database=a.mdb --version" prints the version, and "help=1"
    // prints the help.
    if (help) {
        result.Kind = TProgramArguments::TKind::Help;
    } else if (version) {
        result.Kind = TProgramArguments::TKind::Version;
    } else if (!result.RunArguments.empty()) {
        // Refuses the mix, naming only the first file.
        if (!result.Files.empty()) {
            return Refuse("tavrio: " + result.Files.front() +
                          " is no name=value argument of an unattended run; files are opened "
                          "only in the windows, without name=value arguments");
        }
        result.Kind = TProgramArguments::TKind::Unattended;
    }
    // With neither flags nor run arguments the kind stays Interactive, and Files may be empty.
    return result;
}

}  // namespace tavrio
