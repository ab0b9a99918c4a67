#pragma once

#include <cstdint>
#include <string_view>

namespace tavrio {

// The pg_type name of a built-in type by its OID (int4, numeric, varchar, timestamptz, …);
// empty for a type not in the fixed table (look it up with TPgConnection::TypeName).
std::string_view PgBuiltinTypeName(std::uint32_t oid);

}  // namespace tavrio
