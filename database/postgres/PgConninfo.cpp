/*
 * Tells a libpq connection text apart from a file name, and strips passwords from it before it is
 * shown. IsServerDatabase trims the text and accepts it when it starts with a postgres URI scheme
 * or splits into key=value pairs whose every key is in the keyword table. RedactedConninfo repeats
 * those checks on the same trimmed text. It then either rebuilds a URI without the user's password
 * and the secret query parameters, or rejoins the keyword pairs with single spaces, skipping
 * password and sslpassword. PgConninfoValue does not use this splitter and leaves all parsing to
 * libpq's PQconninfoParse.
 */
#include "database/postgres/PgConninfo.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <vector>

#include <libpq-fe.h>

namespace tavrio {
namespace {

// The connection keywords of libpq 15 (and the few newer ones, so a string written for a newer
// client is still recognised as one).
// clang-format off
constexpr std::string_view kKeywords[] = {
    "application_name", "channel_binding", "client_encoding", "connect_timeout", "dbname",
    "fallback_application_name", "gssdelegation", "gssencmode", "gsslib", "host", "hostaddr",
    "keepalives", "keepalives_count", "keepalives_idle", "keepalives_interval", "krbsrvname",
    "load_balance_hosts", "max_protocol_version", "min_protocol_version", "options", "passfile",
    "password", "port", "replication", "require_auth", "requirepeer", "requiressl", "service",
    "ssl_max_protocol_version", "ssl_min_protocol_version", "sslcert", "sslcertmode",
    "sslcompression", "sslcrl", "sslcrldir", "sslkey", "sslmode", "sslnegotiation",
    "sslpassword", "sslrootcert", "sslsni", "target_session_attrs", "tcp_user_timeout", "user"};
// clang-format on

bool IsKeyword(std::string_view key) {
    // Linear search over the table; one key that is not in it makes the whole text count as a file
    // name.
    return std::find(std::begin(kKeywords), std::end(kKeywords), key) != std::end(kKeywords);
}

// The keywords whose values RedactedConninfo drops, both as keyword pairs and as decoded URI query
// parameter names.
bool IsSecretKeyword(std::string_view key) {
    return key == "password" || key == "sslpassword";
}

// The cast to unsigned char is needed because std::isspace is undefined for negative values, which
// bytes above 127 give where char is signed.
bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// One key=value pair of a keyword string and where it lies in the text, [begin, end).
struct TPair {
    // Key views the caller's text, so a pair is valid only while that text lives. Begin and End
    // span the whole "key = 'value'" run, so copying that range keeps the original spacing and
    // quoting.
    std::string_view Key;
    std::size_t Begin = 0;
    std::size_t End = 0;
};

// Splits a keyword string as libpq does (whitespace around "=", values in single quotes, a
// backslash taking the next character as it is); nothing when the text is not one.
std::optional<std::vector<TPair>> SplitKeywordString(std::string_view text) {
    std::vector<TPair> pairs;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Each pass skips whitespace, reads a key up to "=" or whitespace, requires "=", then reads a
    // quoted or bare value. For example, "host = db1 port=5432" gives the pairs [0,10) and
    // [11,20).
    for (;;) {
        while (i < n && IsSpace(text[i])) {
            ++i;
        }
        if (i == n) {
            break;
        }
        TPair pair;
        pair.Begin = i;
        while (i < n && text[i] != '=' && !IsSpace(text[i])) {
            ++i;
        }
        pair.Key = text.substr(pair.Begin, i - pair.Begin);
        while (i < n && IsSpace(text[i])) {
            ++i;
        }
        // A word without "=", such as a plain file name "sales.db", or an empty key such as "=x",
        // ends the parse with nothing, so the text counts as a file name.
        if (pair.Key.empty() || i == n || text[i] != '=') {
            return std::nullopt;
        }
        ++i;
        while (i < n && IsSpace(text[i])) {
            ++i;
        }
        if (i < n && text[i] == '\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash skips the next character, so an escaped quote does not close the
                // value; a backslash as the last character is taken alone.
                if (text[i] == '\\' && i + 1 < n) {
                    i += 2;
                } else if (text[i] == '\'') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    ++i;
                }
            }
            // An unclosed quote, as in "password='abc", makes the whole text invalid rather than
            // running the value to the end.
            if (!closed) {
                return std::nullopt;
            }
        } else {
            while (i < n && !IsSpace(text[i])) {
                // A bare value ends at whitespace, but a backslash-escaped space stays inside the
                // value.
                i += (text[i] == '\\' && i + 1 < n) ? 2 : 1;
            }
        }
        pair.End = i;
        pairs.push_back(pair);
    }
    // Empty or all-whitespace text yields no pairs and so is not a keyword string.
    if (pairs.empty()) {
        return std::nullopt;
    }
    return pairs;
}

// Only the start of the text is checked, so callers trim it first.
std::optional<std::size_t> UriSchemeLength(std::string_view text) {
    for (std::string_view scheme : {"postgresql://", "postgres://"}) {
        if (text.starts_with(scheme)) {
            return scheme.size();
        }
    }
    return std::nullopt;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The name of a URI query parameter with its %XX escapes decoded.
std::string DecodedParameterName(std::string_view name) {
    std::string out;
    // Names are decoded before comparison, so a percent-escaped spelling of a secret keyword is
    // still recognised. A "%" not followed by two hex digits is copied as it is.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(name.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string RedactedUri(std::string_view text, std::size_t schemeLength) {
    const std::size_t query = text.find('?', schemeLength);
    std::string_view head = text.substr(0, query);
    std::string out;
    // The user part ends at the last "@" before the query, so a password holding a raw "@"
    // is still hidden whole.
    const std::size_t at = head.rfind('@');
    // The "@" must lie after the scheme. Without one, the head is copied unchanged.
    if (at != std::string_view::npos && at >= schemeLength) {
        std::string_view user = head.substr(schemeLength, at - schemeLength);
        const std::size_t colon = user.find(':');
        out.append(head.substr(0, schemeLength));
        out.append(user.substr(0, colon));
        out.append(head.substr(at));
    } else {
        out.append(head);
    }
    if (query == std::string_view::npos) {
        return out;
    }
    std::string_view rest = text.substr(query + 1);
    std::string kept;
    while (true) {
        const std::size_t amp = rest.find('&');
        std::string_view parameter = rest.substr(0, amp);
        const std::string name = DecodedParameterName(parameter.substr(0, parameter.find('=')));
        // Empty parameters, as from "&&" or a trailing "&", are dropped too. Kept parameters keep
        // their original escaped text, so "?sslmode=require&password=x" becomes
        // "?sslmode=require".
        if (!IsSecretKeyword(name) && !parameter.empty()) {
            if (!kept.empty()) {
                kept += '&';
            }
            kept.append(parameter);
        }
        if (amp == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(amp + 1);
    }
    // When every parameter was dropped, the "?" is left off as well.
    if (!kept.empty()) {
        out += '?';
        out += kept;
    }
    return out;
}

}  // namespace

bool IsServerDatabase(std::string_view text) {
    text = Trimmed(text);
    if (UriSchemeLength(text)) {
        return true;
    }
    const auto pairs = SplitKeywordString(text);
    return pairs && std::all_of(pairs->begin(), pairs->end(),
                                [](const TPair& pair) { return IsKeyword(pair.Key); });
}

// Text that is not a connection string comes back untrimmed, exactly as given.
std::string RedactedConninfo(std::string_view text) {
    if (!IsServerDatabase(text)) {
        return std::string(text);
    }
    const std::string_view trimmed = Trimmed(text);
    if (const auto schemeLength = UriSchemeLength(trimmed)) {
        return RedactedUri(trimmed, *schemeLength);
    }
    // pairs surely holds a value here, because IsServerDatabase has already split this same
    // trimmed text successfully.
    const auto pairs = SplitKeywordString(trimmed);
    std::string out;
    for (const TPair& pair : *pairs) {
        if (IsSecretKeyword(pair.Key)) {
            continue;
        }
        if (!out.empty()) {
            out += ' ';
        }
        // Each kept pair is copied from its own Begin..End range, so its quoting and escapes
        // survive; only the separators between pairs become single spaces.
        out.append(trimmed.substr(pair.Begin, pair.End - pair.Begin));
    }
    return out;
}

std::string PgConninfoValue(const std::string& conninfo, std::string_view keyword) {
    char* error = nullptr;
    // PQconninfoParse reads both URIs and keyword strings. When it fails it gives no options, the
    // loop below runs zero times, and the result is empty.
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    PQfreemem(error);
    std::string value;
    // libpq ends the options array with an entry whose keyword is null.
    for (PQconninfoOption* option = options; option != nullptr && option->keyword != nullptr;
         ++option) {
        if (keyword == option->keyword && option->val != nullptr) {
            value = option->val;
        }
    }
    PQconninfoFree(options);
    return value;
}

}  // namespace tavrio
