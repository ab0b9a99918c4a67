#pragma once

#include <string>
#include <vector>

#include "tools/cli/DelimitedWriter.h"
#include "tools/cli/Options.h"

namespace tavrio::cli {

// What `tavrio-cli dump` was asked to do.
struct TDumpOptions {
    // The workbook; "-" for standard input.
    std::string FileName;
    // The sheet to dump by name; empty for the first sheet (or all of them with AllSheets).
    std::string SheetName;
    bool AllSheets = false;
    // Row 1 of each sheet holds field names and is passed over.
    bool SkipHeader = false;
    TDelimitedStyle Style = TDelimitedStyle::Csv;
    // Records end in CR LF instead of LF.
    bool Crlf = false;
    // The "# sheet:" line before the rows of a single sheet too (a dump of every sheet always
    // has it, since it separates the sheets).
    bool SheetLine = false;
    bool Help = false;
};

// Reads the arguments after "dump". "--" ends the options; "--sheet NAME" and "--sheet=NAME" are
// the same; "-" is standard input. With --help nothing else is checked. Raises TUsageError.
TDumpOptions ParseDumpArguments(const std::vector<std::string>& args);

extern const char kDumpUsage[];

}  // namespace tavrio::cli
