/*
 * Builds the double-quoted identifier text that the PostgreSQL dialect writes into SQL, and the
 * form a name or value takes inside an error message. PgQuoteName refuses empty names and names
 * holding a NUL, and shows the bad name through PgShownValue. PgQualifiedName joins schema and
 * table, each quoted by PgQuoteName.
 */
#include "database/PgSqlNames.h"

#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

std::string PgQuoteName(std::string_view name) {
    if (name.empty()) {
        throw TException("A table, schema or column name is empty; PostgreSQL needs a name");
    }
    if (name.find('\0') != std::string_view::npos) {
        throw TException("The name " + PgShownValue(name) +
                         " holds a NUL character, which PostgreSQL names cannot hold");
    }
    std::string out;
    out.reserve(name.size() + 2);
    out.push_back('"');
    for (const char c : name) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string PgShownValue(std::string_view value) {
    std::string shown = QuotedValue(value);
    // The search resumes at the replaced position. That character is now the backslash of "\\0",
    // so each NUL is rewritten once and the loop ends after the last one.
    for (std::size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at)) {
        shown.replace(at, 1, "\\0");
    }
    return shown;
}

std::string PgQualifiedName(std::string_view schema, std::string_view table) {
    if (schema.empty()) {
        return PgQuoteName(table);
    }
    return PgQuoteName(schema) + "." + PgQuoteName(table);
}

}  // namespace tavrio
