/*
 * Sorts a PostgreSQL type name into a TPgTypeKind. Normalised folds letter case and blanks,
 * WithoutModifier drops a parenthesised modifier, and PgTypeKind then compares the result with
 * fixed lists of names. The Is…Kind helpers group the kinds for the callers.
 */
#include "engine/PgFieldType.h"

#include <string>

#include "platform/NameValueList.h"

namespace tavrio {

namespace {

// Lower-cased a to z, blanks around the name and before "(" dropped, runs of blanks made one.
std::string Normalised(std::string_view typeName) {
    std::string out;
    bool blank = false;
    // Trace of "  Character  Varying (20) ": the leading blanks add nothing, the inner run becomes
    // one space, the blank before "(" and the trailing one are dropped, and the result is
    // "character varying(20)".
    for (const char c : typeName) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = !out.empty();
            continue;
        }
        // A blank right after "(" is dropped too: "numeric( 12,2)" gives "numeric(12,2)". A blank
        // after a comma is kept.
        if (blank && c != '(' && out.back() != '(') {
            out.push_back(' ');
        }
        blank = false;
        out.push_back(c);
    }
    // Only ASCII letters change case, after the blanks are settled.
    return LowerCaseAscii(out);
}

// The name without a "(...)" modifier: "numeric(12,2)" gives "numeric", "timestamp(3) with time
// zone" gives "timestamp with time zone".
std::string WithoutModifier(const std::string& name) {
    // Only the first "(...)" is removed. With no ")" everything from "(" on is cut: "numeric(12"
    // gives "numeric".
    const std::size_t open = name.find('(');
    if (open == std::string::npos) {
        return name;
    }
    const std::size_t close = name.find(')', open);
    if (close == std::string::npos) {
        return name.substr(0, open);
    }
    return name.substr(0, open) + name.substr(close + 1);
}

}  // namespace

TPgTypeKind PgTypeKind(std::string_view typeName) {
    const std::string full = Normalised(typeName);
    // Arrays are tested on the full name, modifier included, so "integer[]" and "numeric(10,2)[]"
    // are both Other.
    if (full.ends_with("[]")) {
        return TPgTypeKind::Other;
    }
    const std::string name = WithoutModifier(full);
    // The comparisons use the name without its modifier, so "float(24)" is Float, "varchar(50)" is
    // Text and "time(3) with time zone" is Time.
    if (name == "smallint" || name == "int2" || name == "smallserial" || name == "serial2") {
        return TPgTypeKind::SmallInt;
    }
    if (name == "integer" || name == "int" || name == "int4" || name == "serial" ||
        name == "serial4") {
        return TPgTypeKind::Integer;
    }
    if (name == "bigint" || name == "int8" || name == "bigserial" || name == "serial8") {
        return TPgTypeKind::BigInt;
    }
    if (name == "numeric" || name == "decimal" || name == "money") {
        return TPgTypeKind::Numeric;
    }
    if (name == "real" || name == "float4" || name == "double precision" || name == "float8" ||
        name == "float") {
        return TPgTypeKind::Float;
    }
    if (name == "boolean" || name == "bool") {
        return TPgTypeKind::Boolean;
    }
    if (name == "date") {
        return TPgTypeKind::Date;
    }
    if (name == "timestamp" || name == "timestamp without time zone") {
        return TPgTypeKind::Timestamp;
    }
    if (name == "timestamp with time zone" || name == "timestamptz") {
        return TPgTypeKind::TimestampTz;
    }
    if (name == "time" || name == "time without time zone" || name == "time with time zone" ||
        name == "timetz") {
        return TPgTypeKind::Time;
    }
    if (name == "text" || name == "character varying" || name == "varchar" || name == "character" ||
        name == "char" || name == "bpchar" || name == "name" || name == "citext") {
        return TPgTypeKind::Text;
    }
    return TPgTypeKind::Other;
}

bool IsPgIntegerKind(TPgTypeKind kind) {
    return kind == TPgTypeKind::SmallInt || kind == TPgTypeKind::Integer ||
           kind == TPgTypeKind::BigInt;
}

bool IsPgNumberKind(TPgTypeKind kind) {
    return IsPgIntegerKind(kind) || kind == TPgTypeKind::Numeric || kind == TPgTypeKind::Float;
}

bool IsPgDateKind(TPgTypeKind kind) {
    return kind == TPgTypeKind::Date || kind == TPgTypeKind::Timestamp ||
           kind == TPgTypeKind::TimestampTz;
}

}  // namespace tavrio
