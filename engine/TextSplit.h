#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// Cuts a text into pieces at a one-character separator. The list is cleared first. Blanks and
// control characters are removed from both ends of the whole text (not from the pieces); an
// empty text gives one empty piece and a trailing separator gives a last, empty piece.
void SplitText(std::string_view text, char separator, std::vector<std::string>& pieces);

// Cuts a script into statements at a delimiter (";" for the query window). The list is cleared
// first. Leading blanks and line breaks before each statement are skipped; a statement keeps its
// inner and trailing blanks, tabs and line breaks; a control character other than TAB, LF and CR
// also ends a statement. A delimiter that is the last character adds an empty statement. The
// delimiter cuts wherever it stands, also inside a quoted literal.
void SplitStatements(std::string_view text, char delimiter, std::vector<std::string>& statements);

}  // namespace tavrio
