#pragma once

#include <string_view>

namespace tavrio {

// What the PostgreSQL dialect does with a value depends only on the kind of its field's type.
enum class TPgTypeKind {
    SmallInt,     // smallint, int2: 16-bit integer
    Integer,      // integer, int, int4, serial: 32-bit integer
    BigInt,       // bigint, int8, bigserial: 64-bit integer
    Numeric,      // numeric, decimal, with or without (precision, scale); money
    Float,        // real, float4, double precision, float8, float(n)
    Boolean,      // boolean, bool
    Date,         // date
    Timestamp,    // timestamp, timestamp without time zone, timestamp(n)
    TimestampTz,  // timestamp with time zone, timestamptz
    Time,         // time, time with(out) time zone, timetz
    Text,         // text, character varying(n), varchar(n), character(n), char(n), name, citext
    Other,        // bytea, uuid, json, jsonb, interval, arrays and every unknown name
};

// The kind of a type name as a field's type column or the server's catalogue gives it. Letter
// case and blanks around the name or around "(" are ignored; an unknown name is Other.
TPgTypeKind PgTypeKind(std::string_view typeName);

bool IsPgIntegerKind(TPgTypeKind kind);
// Integers, numeric and floating point.
bool IsPgNumberKind(TPgTypeKind kind);
// Date, Timestamp and TimestampTz: the kinds that a date format or a serial date converts to.
bool IsPgDateKind(TPgTypeKind kind);

}  // namespace tavrio
