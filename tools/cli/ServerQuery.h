#pragma once

#include <string>

namespace tavrio {
class TPgConnection;
}

namespace tavrio::cli {

// tavrio-cli query against a PostgreSQL server (the connection open): the SQL goes to the server
// as written, cut into statements at the semicolons that end them. A
// statement that returns rows prints them as CSV with a header line, streamed as they arrive;
// any other prints "N Affected". The first statement that fails ends the run. Exit status as for
// a file: 0 done, 1 a statement failed.
int QueryServer(TPgConnection& connection, const std::string& sql);

}  // namespace tavrio::cli
