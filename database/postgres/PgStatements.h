#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// Cuts PostgreSQL SQL into its statements at the semicolons that end them: semicolons inside
// 'literals' (E'' escapes included), "names", $tag$ bodies $tag$, -- comments and /* nested */
// comments stay where they are. Each statement keeps its text as written, blanks at both ends
// removed; empty statements are left out.
std::vector<std::string> SplitPgStatements(std::string_view sql);

// Whether a statement returns rows to print: it begins (after blanks and comments) with SELECT,
// WITH, VALUES, TABLE or SHOW, in any letter case.
bool ReturnsPgRows(std::string_view statement);

}  // namespace tavrio
