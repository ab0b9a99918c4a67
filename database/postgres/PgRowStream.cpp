/*
 * Runs one PostgreSQL query through libpq in single-row mode and hands its rows over one result at
 * a time. The constructor sends the query, marks the connection busy through FStreamOpen, and
 * reads the first result into FPending so the column list exists before any row is asked for. Next
 * hands over that pending result first, then pulls more with Fetch. Fetch's failure path, Drain
 * and Close all end in Finish, which clears FStreamOpen so the connection takes statements again;
 * FRow owns the current row's result until the next call.
 */
#include "database/postgres/PgRowStream.h"

#include "database/postgres/PgResult.h"
#include "database/postgres/PgTypes.h"
#include "platform/Exception.h"

namespace tavrio {

// Used as the TResultPtr deleter, so each libpq result is freed when the pointer holding it is
// reset or destroyed.
void TPgRowStream::TResultDeleter::operator()(pg_result* result) const {
    PQclear(result);
}

TPgRowStream::TPgRowStream(TPgConnection& connection, const std::string& sql, TPgParams params)
    : TPgRowStream(connection, sql, params, false) {}

TPgRowStream TPgRowStream::Prepared(TPgConnection& connection, const std::string& name,
                                    TPgParams params) {
    return TPgRowStream(connection, name, params, true);
}

TPgRowStream::TPgRowStream(TPgConnection& connection, const std::string& text, TPgParams params,
                           bool prepared)
    : FConnection(&connection) {
    connection.RequireIdle();
    pg_conn* conn = connection.Handle();
    const int count = static_cast<int>(params.size());
    int sent = 0;
    // Parameters go as text (null formats) and results are asked for in text form (the final 0).
    if (prepared) {
        sent = PQsendQueryPrepared(conn, text.c_str(), count, params.data(), nullptr, nullptr, 0);
    } else if (params.empty()) {
        sent = PQsendQuery(conn, text.c_str());
    } else {
        sent = PQsendQueryParams(conn, text.c_str(), count, nullptr, params.data(), nullptr,
                                 nullptr, 0);
    }
    if (sent != 1) {
        connection.RaiseLast("Sending the query");
    }
    // Single-row mode has to be chosen after sending and before the first PQgetResult, which is
    // why it sits between the two.
    PQsetSingleRowMode(conn);
    connection.FStreamOpen = true;
    // If Fetch throws, the connection must not stay marked as streaming; Fetch's own failure path
    // already clears the flag, and the catch covers anything else it throws.
    try {
        FPending = Fetch();
    } catch (...) {
        connection.FStreamOpen = false;
        throw;
    }
    PGresult* first = FPending ? FPending.get() : nullptr;
    // No first result means the first statement has no columns (an UPDATE, say), so Columns stays
    // empty.
    if (first == nullptr) {
        return;
    }
    for (int column = 0; column < PQnfields(first); ++column) {
        const std::uint32_t oid = PQftype(first, column);
        FColumns.push_back({PQfname(first, column), oid, std::string(PgBuiltinTypeName(oid)),
                            PQftable(first, column), PQftablecol(first, column)});
    }
}

TPgRowStream::TPgRowStream(TPgRowStream&& other) noexcept
    : FConnection(other.FConnection),
      FColumns(std::move(other.FColumns)),
      FRow(std::move(other.FRow)),
      FPending(std::move(other.FPending)),
      FEnded(other.FEnded) {
    // Marking the moved-from stream ended makes its destructor's Close return at once instead of
    // draining the connection the new stream now reads.
    other.FEnded = true;
}

TPgRowStream::~TPgRowStream() {
    try {
        Close();
    } catch (...) {
        // A failure while discarding rows nobody asked for has no one to report to; the
        // connection reports its state on its next use.
    }
}

TPgRowStream::TResultPtr TPgRowStream::Fetch() {
    pg_conn* conn = FConnection->FConn.get();
    TResultPtr result(PQgetResult(conn));
    // No result at all means libpq has nothing more for this query; it is handled like a finished
    // command.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_COMMAND_OK;
    if (status == PGRES_SINGLE_TUPLE) {
        return result;
    }
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
        // The end of the first statement's rows; the result itself still names the columns.
        Drain();
        FEnded = true;
        // A statement without columns yields null here, so the constructor records no columns and
        // Next sees no pending result.
        return PQnfields(result.get()) > 0 ? std::move(result) : nullptr;
    }
    const std::string message =
        "The query in " + FConnection->Where() + " failed: " + pg::FailureText(conn, result.get());
    // The results after the failure are read and dropped so the connection is idle again before
    // the exception leaves.
    while (TResultPtr rest{PQgetResult(conn)}) {
    }
    Finish();
    // A broken connection is reported as TDatabaseFault; a failure of the statement alone, with
    // the connection still usable, as TException.
    if (PQstatus(conn) == CONNECTION_BAD) {
        throw TDatabaseFault(message);
    }
    throw TException(message);
}

void TPgRowStream::Drain() {
    pg_conn* conn = FConnection->FConn.get();
    std::string failure;
    while (TResultPtr rest{PQgetResult(conn)}) {
        const ExecStatusType status = PQresultStatus(rest.get());
        // Only the first failure's text is kept, but every result is still read so the connection
        // ends idle.
        if (failure.empty() && status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK &&
            status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY) {
            failure = pg::FailureText(conn, rest.get());
        }
    }
    Finish();
    if (!failure.empty()) {
        throw TException("The query in " + FConnection->Where() + " failed: " + failure);
    }
}

void TPgRowStream::Finish() {
    FEnded = true;
    FConnection->FStreamOpen = false;
}

bool TPgRowStream::Next() {
    FRow.reset();
    // FPending holds the constructor's first result: either the first row, or the end result that
    // only named the columns of an empty result set.
    if (FPending) {
        FRow = std::move(FPending);
        if (PQresultStatus(FRow.get()) == PGRES_SINGLE_TUPLE) {
            return true;
        }
        FRow.reset();  // the empty end result that named the columns
        return false;
    }
    if (FEnded) {
        return false;
    }
    FRow = Fetch();
    // Fetch can also return the end result that carries columns, which is not a row.
    if (FRow && PQresultStatus(FRow.get()) == PGRES_SINGLE_TUPLE) {
        return true;
    }
    FRow.reset();
    return false;
}

void TPgRowStream::CheckColumn(int column) const {
    if (!FRow) {
        throw TException("The query has no current row.");
    }
    if (column < 0 || column >= PQnfields(FRow.get())) {
        throw TException("The query has no column " + std::to_string(column) + ".");
    }
}

bool TPgRowStream::IsNull(int column) const {
    CheckColumn(column);
    // Row index 0 is always right because a single-row-mode result holds exactly one row.
    return PQgetisnull(FRow.get(), 0, column) != 0;
}

std::string_view TPgRowStream::Value(int column) const {
    CheckColumn(column);
    return {PQgetvalue(FRow.get(), 0, column),
            static_cast<std::size_t>(PQgetlength(FRow.get(), 0, column))};
}

void TPgRowStream::Close() {
    FRow.reset();
    FPending.reset();
    if (FEnded) {
        return;
    }
    pg_conn* conn = FConnection->FConn.get();
    // What has arrived already is read without asking anything of the server; only a query
    // still sending is cancelled.
    PQconsumeInput(conn);
    while (PQisBusy(conn) == 0) {
        if (TResultPtr rest{PQgetResult(conn)}; rest == nullptr) {
            Finish();
            return;
        }
    }
    // The server is still producing rows, so it is asked to stop, and the blocking loop below
    // reads until libpq reports no more results.
    FConnection->Cancel();
    while (TResultPtr rest{PQgetResult(conn)}) {
    }
    Finish();
}

}  // namespace tavrio
