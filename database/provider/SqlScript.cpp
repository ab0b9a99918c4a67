/*
 * Cuts a script into statements in one forward scan that keeps where the current statement began.
 * A quoted literal, a bracketed name or a comment is jumped over whole by searching for its
 * closing text, and each semicolon met outside them hands the text since that start to
 * AddStatement.
 */
#include "database/provider/SqlScript.h"

namespace tavrio {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Only leading blanks are dropped; trailing blanks and line breaks stay in the statement. An empty
// or all-blank piece adds nothing, so ";;" or a final ";" followed by a line break gives no
// statement.
void AddStatement(std::string_view piece, std::vector<std::string>& statements) {
    std::size_t start = 0;
    while (start < piece.size() && IsBlank(piece[start])) {
        ++start;
    }
    if (start < piece.size()) {
        statements.emplace_back(piece.substr(start));
    }
}

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script) {
    std::vector<std::string> statements;
    std::size_t begin = 0;
    std::size_t i = 0;
    const std::size_t size = script.size();
    // Returns the position just past the closing text, or the script's size when it never comes,
    // which ends the scan.
    auto skipTo = [&](std::string_view close, std::size_t from) {
        const std::size_t at = script.find(close, from);
        return at == std::string_view::npos ? size : at + close.size();
    };
    while (i < size) {
        const char c = script[i];
        if (c == '\'' || c == '"' || c == '`') {
            // A doubled quote inside stands for one: the scan simply reopens at it.
            i = skipTo(std::string_view(&script[i], 1), i + 1);
        } else if (c == '[') {
            // A bracketed name has no escape: its first ']' closes it.
            i = skipTo("]", i + 1);
        } else if (c == '-' && i + 1 < size && script[i + 1] == '-') {
            // The newline ends the comment; a comment on the last line without one runs to the
            // end.
            i = skipTo("\n", i + 2);
        } else if (c == '/' && i + 1 < size && script[i + 1] == '*') {
            i = skipTo("*/", i + 2);
        } else if (c == ';') {
            AddStatement(script.substr(begin, i - begin), statements);
            begin = ++i;
        } else {
            ++i;
        }
    }
    // Text after the last semicolon is a statement too: "a;b" gives "a" and "b".
    if (begin < size) {
        AddStatement(script.substr(begin), statements);
    }
    return statements;
}

}  // namespace tavrio
