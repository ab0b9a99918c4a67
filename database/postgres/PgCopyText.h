#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// COPY's text format (PostgreSQL manual, "COPY", File Formats / Text Format): fields separated
// by a tab, rows ended by a newline, NULL written \N; a backslash, tab, newline and carriage
// return inside a field are written \\, \t, \n and \r, everything else as it is.

// Appends one field, escaped.
void AppendCopyField(std::string& out, std::string_view field);
// Appends \N.
void AppendCopyNull(std::string& out);

}  // namespace tavrio
