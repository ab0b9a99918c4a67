// TPgConnection's catalog queries.

#include "database/postgres/PgConnection.h"
#include "database/postgres/PgResult.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

// Runs a catalog query whose rows are few and returns them whole.
pg::TResult QueryRows(pg_conn* conn, const char* sql, TPgParams params, const std::string& where) {
    // The parameters go as text with the types left to the server, and the last 0 asks for text
    // results, so PQgetvalue yields NUL-terminated strings.
    pg::TResult result(PQexecParams(conn, sql, static_cast<int>(params.size()), nullptr,
                                    params.data(), nullptr, nullptr, 0));
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        const std::string message =
            "Reading the catalog of " + where + " failed: " + pg::FailureText(conn, result.get());
        // A lost connection raises TDatabaseFault, so callers can tell it apart from a failed
        // query, which raises TException.
        if (PQstatus(conn) == CONNECTION_BAD) {
            throw TDatabaseFault(message);
        }
        throw TException(message);
    }
    return result;
}

// Reads column 0 of each row and gives an empty list when there are no rows.
std::vector<std::string> FirstColumn(PGresult* result) {
    std::vector<std::string> values;
    for (int row = 0; row < PQntuples(result); ++row) {
        values.emplace_back(PQgetvalue(result, row, 0));
    }
    return values;
}

}  // namespace

std::vector<std::string> TPgConnection::ListSchemas() {
    // Refuses while rows are still being streamed or a COPY is open, and raises TDatabaseFault
    // when the connection is closed.
    RequireIdle();
    // Leaves out the system schemas and every session's temporary ones. The backslash keeps "_"
    // literal in LIKE, where it would otherwise match any character. Only schemas the user may use
    // are listed.
    static constexpr const char* kSql =
        "SELECT nspname FROM pg_catalog.pg_namespace"
        " WHERE nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast')"
        " AND nspname NOT LIKE 'pg\\_temp\\_%' AND nspname NOT LIKE 'pg\\_toast\\_temp\\_%'"
        " AND has_schema_privilege(oid, 'USAGE')"
        " ORDER BY nspname";
    // The TResult returned by QueryRows lives until the end of this full expression, so
    // FirstColumn copies the values before the result is freed.
    return FirstColumn(QueryRows(FConn.get(), kSql, {}, Where()).get());
}

std::string TPgConnection::CurrentSchema() {
    // The result is empty when current_schema() returns NULL, which happens when no schema on the
    // search path exists.
    return QueryValue("SELECT current_schema()").value_or("");
}

std::vector<std::string> TPgConnection::ListTables(const std::string& schema) {
    RequireIdle();
    // Ordinary, partitioned and foreign tables are listed, but single partitions and views are
    // not.
    static constexpr const char* kSql =
        "SELECT c.relname FROM pg_catalog.pg_class c"
        " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = $1 AND c.relkind IN ('r', 'p', 'f') AND NOT c.relispartition"
        " ORDER BY c.relname";
    // The schema goes as parameter $1 and is never spliced into the SQL text.
    const char* params[] = {schema.c_str()};
    return FirstColumn(QueryRows(FConn.get(), kSql, params, Where()).get());
}

std::vector<TPgField> TPgConnection::FieldTypes(const std::string& schema,
                                                const std::string& table) {
    RequireIdle();
    // format_type writes a type with its modifier, such as character varying(255). attnum > 0
    // skips system columns, and views ('v') and materialized views ('m') are accepted here, unlike
    // in ListTables.
    static constexpr const char* kSql =
        "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), a.attnotnull"
        " FROM pg_catalog.pg_attribute a"
        " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
        " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p', 'f', 'v', 'm')"
        " AND a.attnum > 0 AND NOT a.attisdropped"
        " ORDER BY a.attnum";
    const char* params[] = {schema.c_str(), table.c_str()};
    pg::TResult result = QueryRows(FConn.get(), kSql, params, Where());
    std::vector<TPgField> fields;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        // attnotnull arrives as the text "t" or "f", so its first character decides.
        fields.push_back({PQgetvalue(result.get(), row, 0), PQgetvalue(result.get(), row, 1),
                          PQgetvalue(result.get(), row, 2)[0] == 't'});
    }
    static constexpr const char* kExists =
        "SELECT 1 FROM pg_catalog.pg_class c"
        " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p', 'f', 'v', 'm')";
    // No rows can mean a relation without columns or no such relation. Only then do the existence
    // queries run, to tell the two apart and name what is missing.
    if (fields.empty() && PQntuples(QueryRows(FConn.get(), kExists, params, Where()).get()) == 0) {
        static constexpr const char* kSchemaExists =
            "SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1";
        const char* schemaParam[] = {schema.c_str()};
        // The schema is checked first, so the message names the schema when the schema is what is
        // missing.
        if (PQntuples(QueryRows(FConn.get(), kSchemaExists, schemaParam, Where()).get()) == 0) {
            throw TException("The schema " + PgQuoteIdentifier(schema) + " does not exist in " +
                             Where() + ".");
        }
        throw TException("The table " + PgQuoteIdentifier(schema) + "." + PgQuoteIdentifier(table) +
                         " does not exist in " + Where() + ".");
    }
    return fields;
}

}  // namespace tavrio
