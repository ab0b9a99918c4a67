#pragma once

#include <string>

namespace tavrio::cli {

// tavrio-cli query against a PostgreSQL server (`database` a libpq URI or keyword string): the
// SQL goes to the server as written, cut into statements at the semicolons that end them. A
// statement that returns rows prints them as CSV with a header line, streamed as they arrive;
// any other prints "N Affected". The first statement that fails ends the run. The password comes
// from TAVRIO_PASSWORD, libpq's own sources (PGPASSWORD, ~/.pgpass, peer authentication) or,
// when the server asks for one and a terminal is attached, a prompt. Exit status as for a file:
// 0 done, 1 a statement failed, 2 the server could not be reached or refused the logon.
int QueryServer(const std::string& database, const std::string& sql);

}  // namespace tavrio::cli
