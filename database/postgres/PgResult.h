#pragma once

// libpq's result handle and the text of its failures; for this folder's own .cpp files only.

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace tavrio::pg {

struct TResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TResultDeleter>;

// The server's reason for a failed result: its message, then its DETAIL and HINT when given;
// libpq's message for the connection when the result carries none. Always one line.
std::string FailureText(const PGconn* conn, const PGresult* result);

// Raises the failure of a statement with `message`: TDatabaseFault when the connection is gone,
// TPgLockTimeout when a lock was not granted in time, else TException.
[[noreturn]] void RaiseFailure(const PGconn* conn, const PGresult* result,
                               const std::string& message);

// The number in PQcmdTuples (0 when the command reports none).
std::int64_t AffectedRows(PGresult* result);

}  // namespace tavrio::pg
