#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// Cuts a script into its statements at the semicolons that end them, for running one after the
// other. A semicolon inside a quoted literal ('...' or "..."), a bracketed or back-quoted name or
// a comment does not end a statement. Leading blanks and line breaks of each statement are
// skipped and statements that hold only blanks are left out; the rest of each keeps its text as
// written (the semicolon excluded). An unclosed quote, bracket or comment runs to the end of the
// script, whose last statement then fails when it runs.
std::vector<std::string> SplitSqlScript(std::string_view script);

}  // namespace tavrio
