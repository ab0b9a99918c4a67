#pragma once

#include <string>

namespace tavrio::cli {

// The absolute path a name given on the command line stands for, symbolic links of its
// existing part followed; the name itself when even that cannot be made.
std::string ResolvedPath(const std::string& given);

// The name as given and, when it differs, as resolved: "data/a.xls (/home/u/data/a.xls)".
std::string GivenAndResolved(const std::string& given);

// For a name that is given but names no file or folder: "--session a.xlf: no such file
// (resolved: /home/u/a.xlf)". Empty when the name is empty or something is there.
std::string MissingFileNote(const std::string& option, const std::string& given);

}  // namespace tavrio::cli
