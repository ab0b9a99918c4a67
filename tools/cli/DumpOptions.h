#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/cli/DelimitedWriter.h"

namespace tavrio::cli {

// What `tavrio-cli dump` was asked to do.
struct TDumpOptions {
    std::string FileName;
    // The sheet to dump by name; empty for the first sheet (or all of them with AllSheets).
    std::string SheetName;
    bool AllSheets = false;
    // Row 1 of each sheet holds field names and is passed over.
    bool Header = false;
    TDelimitedStyle Style = TDelimitedStyle::Csv;
    bool Help = false;
};

// Arguments that make no sense; the message says which. The command exits with status 2.
class TUsageError : public std::runtime_error {
public:
    explicit TUsageError(const std::string& message) : std::runtime_error(message) {}
};

// Reads the arguments after "dump". "--" ends the options; "--sheet NAME" and "--sheet=NAME" are
// the same. With --help nothing else is checked. Raises TUsageError.
TDumpOptions ParseDumpArguments(const std::vector<std::string>& args);

extern const char kDumpUsage[];

}  // namespace tavrio::cli
