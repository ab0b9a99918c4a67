/*
 * Splits a connection string into ";"-separated key=value parts and keeps the four keys
 * TConnectionSettings holds. It then checks that a known provider and a database file were named.
 * Each pass reads from pos: the key runs to the first "=", and the value runs either to its
 * matching quote or to the next ";". pos then moves past that ";". Failures raise TException,
 * whose messages quote the provider but never the password.
 */
#include "database/provider/ConnectionString.h"

#include <cctype>

#include "platform/Exception.h"
#include "platform/NameValueList.h"

namespace tavrio {
namespace {

// Drops leading and trailing characters that isspace accepts; the cast to unsigned char keeps
// bytes above 0x7F from reaching isspace as negative values.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool IsKnownProvider(std::string_view provider) {
    return SameTextAscii(provider, "Microsoft.Jet.OLEDB.4.0") ||
           SameTextAscii(provider, "Microsoft.ACE.OLEDB.12.0");
}

TConnectionSettings ParseConnectionString(std::string_view text) {
    TConnectionSettings settings;
    bool hasProvider = false;
    bool hasDataSource = false;
    bool hasDatabasePassword = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t equals = text.find('=', pos);
        std::size_t semicolon = text.find(';', pos);
        if (equals == std::string_view::npos ||
            (semicolon != std::string_view::npos && semicolon < equals)) {
            // A part without "=": nothing to read (an empty part between two ";" included).
            if (semicolon == std::string_view::npos) {
                break;
            }
            pos = semicolon + 1;
            continue;
        }
        std::string_view key = Trim(text.substr(pos, equals - pos));
        std::size_t valueStart = equals + 1;
        // Blanks and tabs after "=" are skipped first, so a quote is still recognised in "Data
        // Source = 'x'".
        while (valueStart < text.size() && (text[valueStart] == ' ' || text[valueStart] == '\t')) {
            ++valueStart;
        }
        std::string value;
        // A quoted value is taken as written, without trimming, and a doubled quote inside it
        // yields one quote: 'it''s' gives it's. Anything between the closing quote and the next
        // ";" is skipped.
        if (valueStart < text.size() && (text[valueStart] == '"' || text[valueStart] == '\'')) {
            char quote = text[valueStart];
            std::size_t i = valueStart + 1;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == quote) {
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text[i++];
            }
            if (!closed) {
                throw TException(
                    "The connection string has a quoted value without its closing quote.");
            }
            std::size_t next = text.find(';', i);
            pos = next == std::string_view::npos ? text.size() : next + 1;
        } else {
            std::size_t end = text.find(';', valueStart);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            value = std::string(Trim(text.substr(valueStart, end - valueStart)));
            pos = end == text.size() ? end : end + 1;
        }
        // A repeated key overwrites the earlier value. The exception is plain Password, which
        // never replaces a value read from Jet OLEDB:Database Password, whichever comes first in
        // the text.
        if (SameTextAscii(key, "Provider")) {
            settings.Provider = value;
            hasProvider = true;
        } else if (SameTextAscii(key, "Data Source")) {
            settings.DataSource = value;
            hasDataSource = true;
        } else if (SameTextAscii(key, "User ID")) {
            settings.UserId = value;
        } else if (SameTextAscii(key, "Jet OLEDB:Database Password")) {
            settings.Password = value;
            hasDatabasePassword = true;
        } else if (SameTextAscii(key, "Password") && !hasDatabasePassword) {
            settings.Password = value;
        }
    }
    // "Provider=" with nothing after it counts as missing. So does an empty text, which never
    // enters the loop.
    if (!hasProvider || settings.Provider.empty()) {
        throw TException(
            "The connection string names no provider: Provider=Microsoft.Jet.OLEDB.4.0 or "
            "Provider=Microsoft.ACE.OLEDB.12.0 is needed.");
    }
    if (!IsKnownProvider(settings.Provider)) {
        throw TException("The provider \"" + settings.Provider +
                         "\" is not available: use Microsoft.Jet.OLEDB.4.0 or "
                         "Microsoft.ACE.OLEDB.12.0.");
    }
    if (!hasDataSource || settings.DataSource.empty()) {
        throw TException("The connection string names no database file (Data Source).");
    }
    return settings;
}

}  // namespace tavrio
