/*
 * Turns the numeric type codes stored in session files into PostgreSQL type names by looking them
 * up in kTypes. A stored type that is not all digits passes through trimmed, and empty or unlisted
 * codes become "text".
 */
#include "engine/PgLegacyTypes.h"

#include <array>
#include <utility>

#include "platform/TextTrim.h"

namespace tavrio {

namespace {

// Codes 0 and 205 are handled outside this table.
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kTypes = {{
        {"2", "smallint"},      {"3", "integer"},
        {"4", "real"},          {"5", "double precision"},
        {"6", "numeric(19,4)"}, {"7", "timestamp"},
        {"11", "boolean"},      {"14", "numeric"},
        {"16", "smallint"},     {"17", "smallint"},
        {"18", "integer"},      {"19", "bigint"},
        {"20", "bigint"},       {"21", "numeric(20,0)"},
        {"64", "timestamp"},    {"72", "uuid"},
        {"128", "bytea"},       {"129", "text"},
        {"130", "text"},        {"131", "numeric"},
        {"133", "date"},        {"134", "time"},
        {"135", "timestamp"},   {"200", "text"},
        {"201", "text"},        {"202", "text"},
        {"203", "text"},        {"204", "bytea"},
}};

}  // namespace

bool IsKnownTypeCode(std::string_view storedType) {
    const std::string_view type = Trimmed(storedType);
    // 0 and 205 count as known although the table lacks them; PgTypeOfStoredType maps 205 to
    // "bytea" and lets 0 fall through to "text".
    if (type == "0" || type == "205") {
        return true;
    }
    for (const auto& [number, name] : kTypes) {
        if (number == type) {
            return true;
        }
    }
    return false;
}

std::string PgTypeOfStoredType(std::string_view storedType) {
    const std::string_view type = Trimmed(storedType);
    if (type.empty()) {
        return "text";
    }
    bool code = true;
    // Only an all-digit type is a code, so "-3" or "3.0" is returned unchanged as a type name.
    for (const char c : type) {
        code = code && c >= '0' && c <= '9';
    }
    if (!code) {
        return std::string(type);
    }
    if (type == "205") {
        return "bytea";
    }
    for (const auto& [number, name] : kTypes) {
        if (number == type) {
            return std::string(name);
        }
    }
    // An unlisted code such as "8" becomes "text".
    return "text";
}

}  // namespace tavrio
