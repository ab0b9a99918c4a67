#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// Rewrites the operators of Access SQL that the engine would read otherwise, before a statement
// is translated:
// - "a & b & c" (joining texts) becomes access_concat(a, b, c): each operand reaches as far as
//   Access's precedence lets it (arithmetic binds tighter; comparisons, AND, OR, commas and the
//   clauses' keywords end it), and a null operand counts as an empty text.
// - "x [NOT] LIKE 'pattern'" with a literal pattern that uses Access's wildcards (*, ?, #, [list],
//   [!list]) becomes a case-insensitive GLOB with the same meaning. A pattern without them keeps
//   the engine's LIKE, so % and _ work as there.
// - Left(...) and Right(...) call the functions access_left and access_right (the engine reads
//   LEFT and RIGHT as joins).
// The text comes back unchanged when it has neither. Raises TException as the tokenizer does for
// an unclosed quote, bracket, # or comment.
std::string RewriteAccessOperators(std::string_view sql);

// An Access LIKE pattern as a GLOB pattern that ignores letter case (ASCII letters).
std::string AccessLikeToGlob(std::string_view pattern);

}  // namespace tavrio
