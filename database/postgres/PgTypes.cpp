/*
 * Maps a type OID to its pg_type name by a linear scan of a fixed table of built-in types; an OID
 * outside the table gives an empty view, and callers resolve those elsewhere.
 */
#include "database/postgres/PgTypes.h"

#include <utility>

namespace tavrio {
namespace {

// OIDs fixed in PostgreSQL's catalog (src/include/catalog/pg_type.dat); they never change.
constexpr std::pair<std::uint32_t, std::string_view> kBuiltinTypes[] = {
    {16, "bool"},       {17, "bytea"},    {18, "char"},        {19, "name"},
    {20, "int8"},       {21, "int2"},     {23, "int4"},        {25, "text"},
    {26, "oid"},        {114, "json"},    {142, "xml"},        {700, "float4"},
    {701, "float8"},    {790, "money"},   {1042, "bpchar"},    {1043, "varchar"},
    {1082, "date"},     {1083, "time"},   {1114, "timestamp"}, {1184, "timestamptz"},
    {1186, "interval"}, {1266, "timetz"}, {1700, "numeric"},   {2950, "uuid"},
    {3802, "jsonb"},
};

}  // namespace

std::string_view PgBuiltinTypeName(std::uint32_t oid) {
    for (const auto& [known, name] : kBuiltinTypes) {
        if (known == oid) {
            return name;
        }
    }
    // The empty view is the only "not found" answer; no entry in the table has an empty name.
    return {};
}

}  // namespace tavrio
