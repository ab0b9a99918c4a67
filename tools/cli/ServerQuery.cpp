/*
 * Runs each statement of a SQL text in turn on an open PostgreSQL connection. A statement that
 * returns rows is streamed as CSV; any other prints its affected-row count. The first failing
 * statement ends the run with status 1, and earlier statements keep their effects.
 */
#include "tools/cli/ServerQuery.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "database/postgres/PgConnection.h"
#include "database/postgres/PgRowStream.h"
#include "database/postgres/PgStatements.h"
#include "tools/cli/CsvField.h"

namespace tavrio::cli {
namespace {

void PrintRows(TPgConnection& connection, const std::string& statement) {
    TPgRowStream rows(connection, statement);
    TCsvOutput out;
    for (const TPgColumn& column : rows.Columns()) {
        out.Field(column.Name);
    }
    out.EndRow();
    // Taken once from the header, so every row writes exactly that many fields.
    const int columns = static_cast<int>(rows.Columns().size());
    while (rows.Next()) {
        for (int column = 0; column < columns; ++column) {
            out.Field(rows.IsNull(column) ? std::string_view() : rows.Value(column));
        }
        out.EndRow();
    }
    out.Flush();
}

}  // namespace

int QueryServer(TPgConnection& connection, const std::string& sql) {
    for (const std::string& statement : SplitPgStatements(sql)) {
        try {
            if (ReturnsPgRows(statement)) {
                PrintRows(connection, statement);
            } else {
                const std::int64_t affected = connection.Execute(statement);
                std::printf("%lld Affected\n", static_cast<long long>(affected));
            }
        } catch (const std::exception& e) {
            // Rows and counts already written reach standard output before the error appears,
            // keeping the two in order on one terminal.
            std::fflush(stdout);
            std::fprintf(stderr, "tavrio-cli: %s\n", e.what());
            return 1;
        }
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace tavrio::cli
