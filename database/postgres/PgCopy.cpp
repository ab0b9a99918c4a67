// TPgConnection's COPY … FROM STDIN.

#include "database/postgres/PgConnection.h"
#include "database/postgres/PgCopyText.h"
#include "database/postgres/PgResult.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

// Rows are sent in blocks of about this many bytes.
constexpr std::size_t kCopyBlock = 64 * 1024;

}  // namespace

void TPgConnection::BeginCopy(const std::string& sql) {
    // Checked first, so a COPY cannot start while a row stream or another COPY holds the
    // connection.
    RequireIdle();
    pg::TResult result(PQexec(FConn.get(), sql.c_str()));
    // A missing result is treated as a fatal error, so the failure branch reports libpq's message
    // for the connection.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    // From here until EndCopy or AbortCopy, FInCopy blocks other statements and rows collect in
    // FCopyBuffer.
    if (status == PGRES_COPY_IN) {
        FInCopy = true;
        FCopyBuffer.clear();
        return;
    }
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        throw TException("The statement given for a COPY in " + Where() +
                         " is not a COPY … FROM STDIN.");
    }
    if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
        // Nothing else gets this connection out of a COPY TO STDOUT: read it to its end.
        char* buffer = nullptr;
        while (PQgetCopyData(FConn.get(), &buffer, 0) > 0) {
            PQfreemem(buffer);
        }
        // Reading every remaining result returns the connection to idle before the exception
        // leaves.
        while (pg::TResult rest{PQgetResult(FConn.get())}) {
        }
        throw TException("The statement given for a COPY in " + Where() +
                         " is not a COPY … FROM STDIN.");
    }
    pg::RaiseFailure(FConn.get(), result.get(),
                     "The COPY in " + Where() + " failed: " + pg::FailureText(FConn.get(), result.get()));
}

void TPgConnection::FlushCopy() {
    if (FCopyBuffer.empty()) {
        return;
    }
    // Any result other than 1 clears the COPY state before raising, so the connection is not left
    // marked as copying.
    if (PQputCopyData(FConn.get(), FCopyBuffer.data(), static_cast<int>(FCopyBuffer.size())) != 1) {
        FInCopy = false;
        FCopyBuffer.clear();
        RaiseLast("Sending the rows of the COPY");
    }
    FCopyBuffer.clear();
}

void TPgConnection::PutCopyRow(TPgParams fields) {
    if (!FInCopy) {
        throw TException("No COPY is open on the connection to " + Where() + ".");
    }
    // Tabs go between fields, not before each one: three fields give "a\tb\tc\n", and an empty
    // span gives "\n".
    bool first = true;
    for (const char* field : fields) {
        if (!first) {
            FCopyBuffer += '\t';
        }
        first = false;
        if (field == nullptr) {
            AppendCopyNull(FCopyBuffer);
        } else {
            AppendCopyField(FCopyBuffer, field);
        }
    }
    FCopyBuffer += '\n';
    // Data is sent only once the buffer reaches kCopyBlock, so many small rows go out in one
    // PQputCopyData call.
    if (FCopyBuffer.size() >= kCopyBlock) {
        FlushCopy();
    }
}

void TPgConnection::PutCopyData(std::string_view data) {
    if (!FInCopy) {
        throw TException("No COPY is open on the connection to " + Where() + ".");
    }
    FCopyBuffer.append(data);
    if (FCopyBuffer.size() >= kCopyBlock) {
        FlushCopy();
    }
}

std::int64_t TPgConnection::EndCopy() {
    if (!FInCopy) {
        throw TException("No COPY is open on the connection to " + Where() + ".");
    }
    FlushCopy();
    // Cleared before PQputCopyEnd, so a failure from here on leaves no COPY marked open.
    FInCopy = false;
    pg_conn* conn = FConn.get();
    if (PQputCopyEnd(conn, nullptr) != 1) {
        RaiseLast("Ending the COPY");
    }
    pg::TResult result(PQgetResult(conn));
    std::string failure;
    std::int64_t rows = 0;
    if (result && PQresultStatus(result.get()) == PGRES_COMMAND_OK) {
        rows = pg::AffectedRows(result.get());
    } else {
        failure = pg::FailureText(conn, result.get());
        if (const char* context =
                result ? PQresultErrorField(result.get(), PG_DIAG_CONTEXT) : nullptr) {
            // "COPY t, line 3, column b: "…"": where the refused row is.
            failure += std::string(" (") + context + ")";
        }
    }
    // The remaining results are drained, so the connection is idle again whether this returns or
    // raises.
    while (pg::TResult rest{PQgetResult(conn)}) {
    }
    if (!failure.empty()) {
        const std::string message = "The COPY in " + Where() + " failed: " + failure;
        // CONNECTION_BAD means the connection itself was lost, so the caller gets TDatabaseFault
        // rather than a statement failure.
        if (PQstatus(conn) == CONNECTION_BAD) {
            throw TDatabaseFault(message);
        }
        throw TException(message);
    }
    return rows;
}

void TPgConnection::AbortCopy() {
    if (!FInCopy || !FConn) {
        return;
    }
    FInCopy = false;
    FCopyBuffer.clear();
    // Ending with an error message makes the server fail the COPY and store none of its rows. Its
    // outcome and the drained results are ignored, since the COPY is being dropped.
    PQputCopyEnd(FConn.get(), "the program stopped the COPY");
    while (pg::TResult rest{PQgetResult(FConn.get())}) {
    }
}

}  // namespace tavrio
