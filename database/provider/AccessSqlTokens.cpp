/*
 * Cuts one statement into tokens by scanning it left to right, letting the first character of each
 * token choose its kind, moving past it and filling its Value, while Text always views the span as
 * written in `sql`. Brackets, quoted names and texts share one reader that turns a doubled closing
 * quote into one. Fail reports errors as TException with a one-based position. UpperText and
 * IsKeyword serve callers that compare words without regard to case.
 */
#include "database/provider/AccessSqlTokens.h"

#include <cctype>

#include "platform/Exception.h"

namespace tavrio::sql {
namespace {

// Bytes at or above 0x80 count as word starts, so the bytes of a UTF-8 letter stay inside one Word
// token.
bool IsWordStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
    // '$' only continues a word; a '$' followed by a word start at the beginning of a token is
    // refused as a parameter further down.
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}
bool IsDigitChar(char c) {
    return c >= '0' && c <= '9';
}

// Only ASCII a to z change, so the bytes of multi-byte UTF-8 characters pass through untouched
// whatever the locale.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads text quoted by `close`, a doubled `close` standing for one; returns the end offset.
std::size_t ReadQuoted(std::string_view sql, std::size_t start, char close, std::string& value,
                       std::string_view what) {
    // `start` is the opening quote, so reading begins after it. Example: 'it''s' gives the value
    // it's and returns the offset just past the final quote.
    std::size_t i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            if (i + 1 < sql.size() && sql[i + 1] == close) {
                value += close;
                i += 2;
                continue;
            }
            return i + 1;
        }
        value += sql[i++];
    }
    // Fail never returns, so the loop running out of text always ends in an exception that points
    // at the opening quote.
    Fail(std::string(what) + " is not closed", start);
}

}  // namespace

std::string UpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = Upper(c);
    }
    return out;
}

[[noreturn]] void Fail(std::string_view what, std::size_t offset) {
    // The offset is zero-based and the message is one-based: offset 0 reports "at character 1".
    throw TException(std::string(what) + " (at character " + std::to_string(offset + 1) +
                     " of the statement).");
}

std::vector<TToken> Tokenize(std::string_view sql) {
    std::vector<TToken> tokens;
    std::size_t i = 0;
    while (i < sql.size()) {
        const std::size_t start = i;
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        TToken token{TTokenKind::Punct, {}, {}};
        // Space and every control character count as blank, and a whole run of them becomes a
        // single Blank token.
        if (c <= 0x20) {
            while (i < sql.size() && static_cast<unsigned char>(sql[i]) <= 0x20) {
                ++i;
            }
            token.Kind = TTokenKind::Blank;
        } else if (c == '-' && sql.compare(i, 2, "--") == 0) {
            // The line comment stops before the newline, which then starts the next Blank token.
            while (i < sql.size() && sql[i] != '\n') {
                ++i;
            }
            token.Kind = TTokenKind::Blank;
        } else if (c == '/' && sql.compare(i, 2, "/*") == 0) {
            const std::size_t end = sql.find("*/", i + 2);
            if (end == std::string_view::npos) {
                Fail("A comment is not closed", start);
            }
            i = end + 2;
            token.Kind = TTokenKind::Blank;
        } else if (c == '[') {
            i = ReadQuoted(sql, i, ']', token.Value, "A [name]");
            token.Kind = TTokenKind::Bracket;
        } else if (c == '"' || c == '`') {
            i = ReadQuoted(sql, i, static_cast<char>(c), token.Value, "A quoted name");
            token.Kind = TTokenKind::Quoted;
        } else if (c == '\'') {
            i = ReadQuoted(sql, i, '\'', token.Value, "A text in quotes");
            token.Kind = TTokenKind::String;
        } else if (c == '#') {
            // A date has no doubling rule: the next '#' closes it, and Value is the text between
            // the two.
            const std::size_t end = sql.find('#', i + 1);
            if (end == std::string_view::npos) {
                Fail("A #date# is not closed", start);
            }
            token.Value = std::string(sql.substr(i + 1, end - i - 1));
            i = end + 1;
            token.Kind = TTokenKind::Date;
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] != ':' &&
                   static_cast<unsigned char>(sql[i + 1]) > 0x20 &&
                   std::string_view(",;)=").find(sql[i + 1]) == std::string_view::npos) {
            // Reached only when ':' is followed by a non-blank character that is not ':' or one of
            // ",;)=", so "::" and a lone colon stay punctuation. The name runs to a blank, comma,
            // semicolon or an unbalanced ')': "(:id)" gives the parameter "id", while ":f(1)"
            // keeps its parentheses.
            ++i;
            int depth = 0;
            while (i < sql.size()) {
                const char d = sql[i];
                if (static_cast<unsigned char>(d) <= 0x20 || d == ',' || d == ';') {
                    break;
                }
                if (d == '(') {
                    ++depth;
                } else if (d == ')') {
                    if (depth == 0) {
                        break;
                    }
                    --depth;
                }
                ++i;
            }
            token.Value = std::string(sql.substr(start + 1, i - start - 1));
            token.Kind = TTokenKind::Param;
        } else if (c == '?' || c == '@' ||
                   (c == '$' && i + 1 < sql.size() &&
                    IsWordStart(static_cast<unsigned char>(sql[i + 1])))) {
            // The '?', '@' and '$name' styles are refused here rather than being read as
            // punctuation.
            Fail("Parameters are written as a colon followed by a name", start);
        } else if (IsDigitChar(static_cast<char>(c)) ||
                   (c == '.' && i + 1 < sql.size() && IsDigitChar(sql[i + 1]))) {
            // Digits and dots are taken together without checking their form, so "1.2.3" is a
            // single Number token.
            while (i < sql.size() && (IsDigitChar(sql[i]) || sql[i] == '.')) {
                ++i;
            }
            // An exponent is taken only when a digit follows the 'e' and its optional sign: "1ex"
            // gives the Number "1" and then the Word "ex".
            if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < sql.size() && (sql[j] == '+' || sql[j] == '-')) {
                    ++j;
                }
                if (j < sql.size() && IsDigitChar(sql[j])) {
                    i = j;
                    while (i < sql.size() && IsDigitChar(sql[i])) {
                        ++i;
                    }
                }
            }
            // A "0x" start replaces the decimal scan with a scan of hex digits from after the
            // prefix, so "0x1F" is one token.
            if (sql.compare(start, 2, "0x") == 0 || sql.compare(start, 2, "0X") == 0) {
                i = start + 2;
                while (i < sql.size() && std::isxdigit(static_cast<unsigned char>(sql[i]))) {
                    ++i;
                }
            }
            token.Value = std::string(sql.substr(start, i - start));
            token.Kind = TTokenKind::Number;
        } else if (IsWordStart(c)) {
            while (i < sql.size() && IsWordChar(static_cast<unsigned char>(sql[i]))) {
                ++i;
            }
            token.Value = std::string(sql.substr(start, i - start));
            token.Kind = TTokenKind::Word;
        } else if (c == ';') {
            ++i;
            token.Kind = TTokenKind::End;
        } else {
            // Two-character operators are tried first; any other character becomes a one-character
            // Punct token.
            static constexpr std::string_view pairs[] = {
                "<=", ">=", "<>", "!=", "==", "||", "<<", ">>", "->"};
            i += 1;
            for (std::string_view pair : pairs) {
                if (sql.compare(start, 2, pair) == 0) {
                    i = start + 2;
                    break;
                }
            }
            token.Value = std::string(sql.substr(start, i - start));
            token.Kind = TTokenKind::Punct;
        }
        // Text views `sql`, so the tokens are usable only while the caller's buffer lives.
        token.Text = sql.substr(start, i - start);
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// The comparison is exact, so callers must pass an upper-cased word such as UpperText returns:
// "select" would not match.
bool IsKeyword(const std::string& upper) {
    static constexpr std::string_view words[] = {
        "ADD",    "ALL",         "ALTER",  "AND",     "AS",         "ASC",        "BETWEEN",
        "BY",     "CASE",        "CHECK",  "COLLATE", "COLUMN",     "CONSTRAINT", "CREATE",
        "CROSS",  "DEFAULT",     "DELETE", "DESC",    "DISTINCT",   "DROP",       "ELSE",
        "END",    "ESCAPE",      "EXCEPT", "EXISTS",  "FROM",       "FULL",       "GLOB",
        "GROUP",  "HAVING",      "IN",     "INDEX",   "INNER",      "INSERT",     "INTERSECT",
        "INTO",   "IS",          "ISNULL", "JOIN",    "KEY",        "LEFT",       "LIKE",
        "LIMIT",  "MATCH",       "NOT",    "NOTNULL", "NULL",       "OFFSET",     "ON",
        "OR",     "ORDER",       "OUTER",  "PRIMARY", "REFERENCES", "REGEXP",     "RIGHT",
        "SELECT", "SET",         "TABLE",  "THEN",    "TOP",        "UNION",      "UNIQUE",
        "UPDATE", "USING",       "VALUES", "WHEN",    "WHERE",      "WITH",       "TRUE",
        "FALSE",  "DISTINCTROW", "PERCENT"};
    for (std::string_view w : words) {
        if (upper == w) {
            return true;
        }
    }
    return false;
}

}  // namespace tavrio::sql
