// tavrio-cli: the headless face of Tavrio. See README.md for the subcommands and exit codes.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/cli/Commands.h"
#include "tools/cli/Options.h"

namespace {

// TAVRIO_VERSION is joined to the text by string-literal concatenation, so it must be a string
// macro defined at build time.
const char kUsage[] =
    "Usage: tavrio-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  dump    print the rows of a workbook sheet as CSV or TSV\n"
    "  create  create a new empty database file\n"
    "  query   run SQL against a database\n"
    "  run     run a saved import session\n"
    "\n"
    "Options:\n"
    "  --help     show this text\n"
    "  --version  show the version and end\n"
    "\n"
    "'tavrio-cli COMMAND --help' describes a command. Passwords come from the environment\n"
    "variable TAVRIO_PASSWORD or a prompt on the terminal, never from an argument.\n"
    "\n"
    "Exit status: 0 success; 1 the command ran but failed (rows that could not be\n"
    "imported, a failed statement, an unreadable file); 2 bad arguments, or the command\n"
    "could not start or ended with an error.\n"
    "\n"
    "Version " TAVRIO_VERSION "\n";

}  // namespace

int main(int argc, char** argv) {
    // Takes the environment's locale for every category, so locale-dependent library calls follow
    // the user's settings.
    std::setlocale(LC_ALL, "");
    // Only the first argument is checked here; a --help after a command reaches that command's own
    // handler.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        // No arguments at all counts as a usage error (status 2, text on standard error), while an
        // explicit --help succeeds on standard output.
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::puts("tavrio-cli " TAVRIO_VERSION);
        return 0;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    // Used only for the unknown-command hint below, so it has to list the same names the dispatch
    // tests.
    const std::vector<std::string> commands = {"dump", "create", "query", "run"};
    try {
        if (command == "dump")
            return tavrio::cli::DumpCommand(args);
        if (command == "create")
            return tavrio::cli::CreateCommand(args);
        if (command == "query")
            return tavrio::cli::QueryCommand(args);
        if (command == "run")
            return tavrio::cli::RunCommand(args);
    } catch (const tavrio::cli::TUsageError& e) {
        // A usage error names the command and ends with the hint to that command's own --help.
        std::fprintf(stderr, "tavrio-cli %s: %s\n%s", command.c_str(), e.what(),
                     tavrio::cli::UsageHint(command).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrio-cli: %s\n", e.what());
        // Any other escaping error also exits with 2, the "could not start or ended with an error"
        // case of the usage text.
        return 2;
    }
    // Reached only when no command matched. For example "dum" is found inside "dump" and
    // suggested.
    const std::string nearest = tavrio::cli::NearestName(command, commands);
    const std::string hint = nearest.empty() ? "" : " (did you mean " + nearest + "?)";
    std::fprintf(stderr,
                 "tavrio-cli: unknown command '%s'%s\nRun 'tavrio-cli --help' for the commands.\n",
                 command.c_str(), hint.c_str());
    return 2;
}
