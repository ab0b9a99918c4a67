#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// What the program's command line asks for, read before the application object exists (which
// takes the window system's options out of argv itself).
//   - Qt's standard options (-style NAME, -reverse, -stylesheet FILE, -platform NAME, ...; with
//     one or two dashes, the value as the next argument or after "=") belong to Qt and change
//     nothing here.
//   - --help / -h and --version answer on standard output.
//   - name=value arguments with the names of an unattended run (database, session, ...) ask for
//     that run; a name=value argument with any other name is refused, naming the nearest name.
//   - Any other argument is a file to open once the user has logged on: a workbook (.xls, .xlsx)
//     in a new import form, a session (.xlf) as Open Session opens it.
// An argument that starts with "-" and is none of the above is refused; so are files mixed with
// an unattended run.
struct TProgramArguments {
    enum class TKind { Interactive, Unattended, Help, Version, Refused };
    TKind Kind = TKind::Interactive;
    // The name=value arguments of an unattended run, as given.
    std::vector<std::string> RunArguments;
    // The files to open after the logon, as given.
    std::vector<std::string> Files;
    // Whether Qt's -platform option names the window platform.
    bool PlatformGiven = false;
    // Why the command line is refused (one line, no trailing newline).
    std::string Refusal;
};

// `arguments` are the program's arguments without the program's own name.
TProgramArguments ReadProgramArguments(const std::vector<std::string>& arguments);

// The names an unattended run takes (lower case), help included.
const std::vector<std::string>& RunArgumentNames();

// The name among `known` nearest to `name` (fewest single-letter edits, letter case ignored);
// empty when none is within reach (more edits than half the name's length, at least 2).
std::string NearestName(std::string_view name, const std::vector<std::string>& known);

// The text of `tavrio --help`: one option per line, starting with two blanks and the option.
const char* ProgramHelpText();
// The first line of the help: what a refused command line is answered with, after its reason.
const char* ProgramUsageLine();

}  // namespace tavrio
