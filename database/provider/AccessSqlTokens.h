#pragma once

// The tokens of one statement of the program's SQL.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio::sql {

enum class TTokenKind {
    Blank,    // white space and comments
    Word,     // a name or keyword
    Bracket,  // [name]
    Quoted,   // "name" or `name`
    String,   // 'text'
    Number,
    Date,   // #date#
    Param,  // :name
    Punct,
    End,  // ";"
};

struct TToken {
    TTokenKind Kind;
    std::string_view Text;  // as written
    std::string Value;      // names and literals without their quotes; a parameter's name
};

// Cuts a statement into tokens. Raises TException for an unclosed quote, bracket, # or comment,
// and for parameters written other than as ":" and a name. The tokens view `sql`.
std::vector<TToken> Tokenize(std::string_view sql);

// Raises TException with the problem and its place in the statement.
[[noreturn]] void Fail(std::string_view what, std::size_t offset);

// a to z upper-cased.
std::string UpperText(std::string_view text);

// Whether an upper-cased word is one of the keywords that are never a column's name here.
bool IsKeyword(const std::string& upper);

}  // namespace tavrio::sql
