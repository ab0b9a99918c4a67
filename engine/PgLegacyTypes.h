#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// Session files written for the file database store field types as numeric type indicators
// ("3" integer, "130" text, "7" date, ...). For a PostgreSQL target such a code stands for the
// nearest server type name, so an old session runs against a server:
//
//   2 smallint, 3 integer, 4 real, 5 double precision, 6 numeric(19,4) (currency), 7 timestamp,
//   11 boolean, 14 numeric, 16 smallint, 17 smallint, 18 integer, 19 bigint, 20 bigint,
//   21 numeric(20,0), 64 timestamp, 72 uuid, 128 bytea, 129 text, 130 text, 131 numeric,
//   133 date, 134 time, 135 timestamp, 200 to 203 text, 204 and 205 bytea.
//
// Any other code gives "text", which takes every value's text. A type that is not a number (a
// server type name already) is returned unchanged, blanks around it dropped.
std::string PgTypeOfStoredType(std::string_view storedType);

// Whether a type stored as a number is one of the codes above (or 0, no type); a type that is
// not a number is not a code and answers false.
bool IsKnownTypeCode(std::string_view storedType);

}  // namespace tavrio
