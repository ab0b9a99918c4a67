#include "tools/cli/ServerQuery.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "database/postgres/PgConninfo.h"
#include "database/postgres/PgConnection.h"
#include "database/postgres/PgRowStream.h"
#include "database/postgres/PgStatements.h"
#include "tools/cli/CsvField.h"
#include "tools/cli/Password.h"

namespace tavrio::cli {
namespace {

// Whether a failed logon is for want of the right password (then a prompt may help).
bool AsksForPassword(const std::string& message) {
    return message.find("password authentication failed") != std::string::npos ||
           message.find("no password supplied") != std::string::npos ||
           message.find("fe_sendauth") != std::string::npos;
}

void Connect(TPgConnection& connection, const std::string& database) {
    try {
        connection.Open(database);
        return;
    } catch (const std::exception& e) {
        if (PasswordFromEnvironment() || !AsksForPassword(e.what())) {
            throw;
        }
    }
    const std::optional<std::string> typed =
        PromptPassword("Password for " + RedactedConninfo(database) + ": ");
    if (!typed) {
        connection.Open(database);  // raises the server's refusal again
    }
    connection.Open(database, *typed);
}

void PrintRows(TPgConnection& connection, const std::string& statement) {
    TPgRowStream rows(connection, statement);
    TCsvOutput out;
    for (const TPgColumn& column : rows.Columns()) {
        out.Field(column.Name);
    }
    out.EndRow();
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

int QueryServer(const std::string& database, const std::string& sql) {
    TPgConnection connection;
    try {
        Connect(connection, database);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrio-cli: %s\n", e.what());
        return 2;
    }
    for (const std::string& statement : SplitPgStatements(sql)) {
        try {
            if (ReturnsPgRows(statement)) {
                PrintRows(connection, statement);
            } else {
                const std::int64_t affected = connection.Execute(statement);
                std::printf("%lld Affected\n", static_cast<long long>(affected));
            }
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "tavrio-cli: %s\n", e.what());
            return 1;
        }
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace tavrio::cli
