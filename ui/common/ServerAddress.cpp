/*
 * Builds a libpq keyword string from the server fields, in the fixed order host, port, dbname,
 * user. QuoteConninfoValue wraps each value so its content cannot end the value early.
 */
#include "ui/common/ServerAddress.h"

#include "platform/Exception.h"

namespace tavrio {

std::string QuoteConninfoValue(std::string_view value) {
    // Example: O'Brien becomes 'O\'Brien' and a\b becomes 'a\\b'; an empty value becomes ''.
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\\' || c == '\'') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string ServerConninfo(std::string_view host, std::string_view port,
                           std::string_view database, std::string_view user) {
    // Keyword is libpq's name for the value. Field is the name used in the error message and
    // differs only for the database.
    const struct {
        const char* Keyword;
        const char* Field;
        std::string_view Value;
    } pairs[] = {{"host", "host", host},
                 {"port", "port", port},
                 {"dbname", "database", database},
                 {"user", "user", user}};
    std::string conninfo;
    for (const auto& pair : pairs) {
        if (pair.Value.empty()) {
            continue;
        }
        if (pair.Value.find('\0') != std::string_view::npos) {
            throw TException(std::string("The server's ") + pair.Field +
                             " holds a NUL character.");
        }
        // The blank goes only between pairs, so an empty host leaves no leading blank.
        if (!conninfo.empty()) {
            conninfo += ' ';
        }
        conninfo += pair.Keyword;
        conninfo += '=';
        conninfo += QuoteConninfoValue(pair.Value);
    }
    return conninfo;
}

}  // namespace tavrio
