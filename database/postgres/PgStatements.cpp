/*
 * Splits a SQL script into statements by scanning it byte by byte, jumping over quoted literals,
 * quoted names, dollar-quoted bodies and comments, so only a bare semicolon ends a statement. Each
 * helper in the anonymous namespace returns the index just past what it recognises, and
 * SplitPgStatements advances its cursor with them. ReturnsPgRows looks only at the first word
 * after leading blanks and comments.
 */
#include "database/postgres/PgStatements.h"

#include <cctype>

namespace tavrio {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Bytes of 0x80 and above count as tag characters, so the UTF-8 bytes of non-ASCII letters can
// form a tag or name.
bool IsTagChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The end of the quoted run that starts at `i` (just past its closing quote), or the text's end.
std::size_t SkipQuoted(std::string_view sql, std::size_t i, char quote, bool backslashEscapes) {
    // Steps over the opening quote so it is not taken for the closing one.
    ++i;
    while (i < sql.size()) {
        // In an E'' literal a backslash and the byte after it are skipped together, so in E'a\'b'
        // the middle quote does not end the literal.
        if (backslashEscapes && sql[i] == '\\') {
            i += 2;
            continue;
        }
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;  // a doubled quote stands for itself
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unterminated quote swallows the rest of the text, so no semicolon after it can cut a
    // statement.
    return sql.size();
}

// The dollar-quote tag ("$tag$" or "$$") that starts at `i`, or empty.
std::string_view DollarTag(std::string_view sql, std::size_t i) {
    std::size_t j = i + 1;
    if (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])) != 0) {
        return {};  // $1 is a parameter
    }
    // For "$$" the loop stops at once with j = i + 1, and the tag taken is the two dollars.
    while (j < sql.size() && IsTagChar(sql[j])) {
        ++j;
    }
    if (j < sql.size() && sql[j] == '$') {
        return sql.substr(i, j - i + 1);
    }
    return {};
}

// Where the statement text proper begins: past blanks and comments.
std::size_t SkipBlanksAndComments(std::string_view sql, std::size_t i) {
    for (;;) {
        while (i < sql.size() && IsBlank(sql[i])) {
            ++i;
        }
        if (sql.substr(i, 2) == "--") {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(i, 2) == "/*") {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            return i;
        }
    }
}

}  // namespace

std::vector<std::string> SplitPgStatements(std::string_view sql) {
    std::vector<std::string> statements;
    std::size_t start = 0;
    std::size_t i = 0;
    // Trims the text between the last cut and `end`; a blank-only piece, as between ";;", adds
    // nothing.
    auto cut = [&](std::size_t end) {
        const std::string_view statement = Trimmed(sql.substr(start, end - start));
        if (!statement.empty()) {
            statements.emplace_back(statement);
        }
    };
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'') {
            // The E prefix counts only when it is not the tail of a longer word: E'x' and (e'x'
            // take escapes, but a word ending in e right before a quote does not.
            const bool escapes = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                 (i < 2 || !IsTagChar(sql[i - 2]));
            i = SkipQuoted(sql, i, '\'', escapes);
        } else if (c == '"') {
            i = SkipQuoted(sql, i, '"', false);
        } else if (c == '$' && (i == 0 || !IsTagChar(sql[i - 1]))) {
            const std::string_view tag = DollarTag(sql, i);
            if (tag.empty()) {
                // A lone $ or a $1 parameter is an ordinary character.
                ++i;
            } else {
                // The body ends at the next occurrence of the same tag; without one it runs to the
                // end of the text.
                const std::size_t end = sql.find(tag, i + tag.size());
                i = end == std::string_view::npos ? sql.size() : end + tag.size();
            }
        } else if (sql.substr(i, 2) == "--") {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(i, 2) == "/*") {
            int depth = 0;
            while (i < sql.size()) {
                if (sql.substr(i, 2) == "/*") {
                    ++depth;
                    i += 2;
                } else if (sql.substr(i, 2) == "*/") {
                    i += 2;
                    if (--depth == 0) {
                        break;
                    }
                } else {
                    ++i;
                }
            }
        } else if (c == ';') {
            cut(i);
            // The next statement starts just past the semicolon, which belongs to neither.
            start = ++i;
        } else {
            ++i;
        }
    }
    // Text after the last semicolon is a statement too; for "select ';'; select 2" the result is
    // "select ';'" and "select 2".
    cut(sql.size());
    return statements;
}

bool ReturnsPgRows(std::string_view statement) {
    const std::size_t at = SkipBlanksAndComments(statement, 0);
    std::size_t end = at;
    // Only letters make the word, so a statement starting with "(select" gives an empty word and
    // counts as returning no rows.
    while (end < statement.size() && std::isalpha(static_cast<unsigned char>(statement[end])) != 0) {
        ++end;
    }
    std::string word(statement.substr(at, end - at));
    for (char& c : word) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return word == "SELECT" || word == "WITH" || word == "VALUES" || word == "TABLE" ||
           word == "SHOW";
}

}  // namespace tavrio
