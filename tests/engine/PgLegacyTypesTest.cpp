/*
 * Checks that stored type codes and free-form type names both resolve to a PostgreSQL type name
 * and to the TPgTypeKind that name falls in. The first table runs each stored value through
 * PgTypeOfStoredType, then feeds the result to PgTypeKind. The second table gives names straight
 * to PgTypeKind.
 */
#include "engine/PgLegacyTypes.h"

#include <gtest/gtest.h>

#include "engine/PgFieldType.h"

namespace tavrio {
namespace {

// Numeric codes map to fixed server types. Padding is trimmed, so " 130 " is text. An unknown code
// (999) or empty text falls back to text. A non-numeric value passes through as a type name, with
// its outer spaces trimmed and its case kept.
TEST(PgLegacyTypesTest, StoredCodesBecomeServerTypes) {
    struct TCase {
        const char* stored;
        const char* type;
        TPgTypeKind kind;
    };
    const TCase cases[] = {
        {"2", "smallint", TPgTypeKind::SmallInt},
        {"3", "integer", TPgTypeKind::Integer},
        {"4", "real", TPgTypeKind::Float},
        {"5", "double precision", TPgTypeKind::Float},
        {"6", "numeric(19,4)", TPgTypeKind::Numeric},
        {"7", "timestamp", TPgTypeKind::Timestamp},
        {"11", "boolean", TPgTypeKind::Boolean},
        {"14", "numeric", TPgTypeKind::Numeric},
        {"17", "smallint", TPgTypeKind::SmallInt},
        {"20", "bigint", TPgTypeKind::BigInt},
        {"21", "numeric(20,0)", TPgTypeKind::Numeric},
        {"72", "uuid", TPgTypeKind::Other},
        {"128", "bytea", TPgTypeKind::Other},
        {"130", "text", TPgTypeKind::Text},
        {" 130 ", "text", TPgTypeKind::Text},
        {"131", "numeric", TPgTypeKind::Numeric},
        {"133", "date", TPgTypeKind::Date},
        {"134", "time", TPgTypeKind::Time},
        {"203", "text", TPgTypeKind::Text},
        {"205", "bytea", TPgTypeKind::Other},
        {"999", "text", TPgTypeKind::Text},
        {"", "text", TPgTypeKind::Text},
        {"character varying(20)", "character varying(20)", TPgTypeKind::Text},
        {" Timestamp With Time Zone ", "Timestamp With Time Zone", TPgTypeKind::TimestampTz},
    };
    for (const TCase& c : cases) {
        const std::string type = PgTypeOfStoredType(c.stored);
        EXPECT_EQ(type, c.type) << c.stored;
        // The kind is taken from the returned name, not from the stored code, so both steps are
        // checked in turn.
        EXPECT_EQ(PgTypeKind(type), c.kind) << c.stored;
    }
}

// Matching ignores case, aliases, spaced precision and doubled spaces. "time with time zone" stays
// Time, while a zoned timestamp is TimestampTz. An array, jsonb and the empty name are Other.
TEST(PgLegacyTypesTest, KindsOfTypeNames) {
    struct TCase {
        const char* type;
        TPgTypeKind kind;
    };
    const TCase cases[] = {
        {"INT4", TPgTypeKind::Integer},
        {"bigserial", TPgTypeKind::BigInt},
        {"NUMERIC (12, 2)", TPgTypeKind::Numeric},
        {"float8", TPgTypeKind::Float},
        {"timestamp(3) without time zone", TPgTypeKind::Timestamp},
        {"timestamp(3)  with  time zone", TPgTypeKind::TimestampTz},
        {"time with time zone", TPgTypeKind::Time},
        {"varchar(20)", TPgTypeKind::Text},
        {"char(3)", TPgTypeKind::Text},
        {"integer[]", TPgTypeKind::Other},
        {"jsonb", TPgTypeKind::Other},
        {"", TPgTypeKind::Other},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(PgTypeKind(c.type), c.kind) << c.type;
    }
}

}  // namespace
}  // namespace tavrio
