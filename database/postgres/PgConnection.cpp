/*
 * Implements TPgConnection over libpq: opening with its own defaults and scrubbed failure text,
 * commands, prepared statements, single-value queries, transaction and savepoint statements,
 * cancelling and lock reports. The statement methods start with RequireIdle, which needs an open
 * handle and refuses while FStreamOpen or FInCopy is set. Failures go through pg::RaiseFailure,
 * which picks TDatabaseFault for a lost connection, TPgLockTimeout for a lock wait that ran out,
 * and TException otherwise. FConn owns the connection and FCancel a cancel object made from it;
 * Close drops both and resets the stream and COPY state.
 */
#include "database/postgres/PgConnection.h"

#include <sodium.h>

#include <cstdlib>
#include <vector>

#include "database/postgres/PgConninfo.h"
#include "database/postgres/PgResult.h"
#include "database/postgres/PgTypes.h"
#include "platform/Exception.h"

namespace tavrio {
namespace pg {

// Prefers the server's primary message with its detail and hint, and falls back to the
// connection's last error when the result has none. Every run of whitespace becomes one blank:
// "ERROR:  x\n" becomes "ERROR: x".
std::string FailureText(const PGconn* conn, const PGresult* result) {
    std::string text;
    if (result != nullptr) {
        if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) {
            text = primary;
            if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL)) {
                text += std::string(" ") + detail;
            }
            if (const char* hint = PQresultErrorField(result, PG_DIAG_MESSAGE_HINT)) {
                text += std::string(" ") + hint;
            }
        }
    }
    if (text.empty() && conn != nullptr) {
        text = PQerrorMessage(conn);
    }
    // One line, as libpq's own messages may run over several.
    std::string line;
    for (const char c : text) {
        const bool space = c == '\n' || c == '\t' || c == '\r' || c == ' ';
        if (!space) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    // The result is never empty, so a message always has a reason after its colon.
    return line.empty() ? "no reason given" : line;
}

std::int64_t AffectedRows(PGresult* result) {
    const char* count = PQcmdTuples(result);
    // PQcmdTuples gives an empty string for commands without a row count, and that counts as 0.
    return (count != nullptr && *count != '\0') ? std::strtoll(count, nullptr, 10) : 0;
}

[[noreturn]] void RaiseFailure(const PGconn* conn, const PGresult* result,
                               const std::string& message) {
    // The connection status is checked before the SQLSTATE, so a lost connection always raises
    // TDatabaseFault.
    if (PQstatus(conn) == CONNECTION_BAD) {
        throw TDatabaseFault(message);
    }
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // lock_not_available: lock_timeout ran out (or NOWAIT found the lock taken).
    if (state != nullptr && std::string_view(state) == "55P03") {
        throw TPgLockTimeout(message);
    }
    throw TException(message);
}

}  // namespace pg

namespace {

// Cuts every occurrence of a secret out of a message.
void Scrub(std::string& message, const std::string& secret) {
    // The early return is needed because an empty secret would be found at the same place forever,
    // and the loop would never end.
    if (secret.empty()) {
        return;
    }
    for (std::size_t at = message.find(secret); at != std::string::npos;
         at = message.find(secret, at)) {
        message.replace(at, secret.size(), "********");
    }
}

std::string HostAndPort(const char* host, const char* port) {
    // An empty or missing host is shown as localhost.
    std::string text = (host != nullptr && *host != '\0') ? host : "localhost";
    if (port != nullptr && *port != '\0') {
        text += ':';
        text += port;
    }
    return text;
}

}  // namespace

void TPgConnection::TConnDeleter::operator()(pg_conn* conn) const {
    PQfinish(conn);
}
void TPgConnection::TCancelDeleter::operator()(pg_cancel* cancel) const {
    PQfreeCancel(cancel);
}

TPgConnection::TPgConnection() = default;
TPgConnection::~TPgConnection() = default;

// Unlike PgQuoteName, this refuses nothing: an empty name gives two quotes. Here it quotes
// savepoint names and the names in catalog messages.
std::string PgQuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

void TPgConnection::Open(const std::string& conninfo, std::string_view password,
                        const std::string& user, const std::string& database) {
    Close();
    // The password is copied so that the copy can be wiped with sodium_memzero on every way out.
    std::string secret(password);
    if (secret.empty()) {
        // The environment is read only when no password is passed in.
        if (const char* env = std::getenv("TAVRIO_PASSWORD"); env != nullptr) {
            secret = env;
        }
    }
    // Keywords are read in order, a later one overriding an earlier: the defaults come before
    // the expanded connection text, the password after it.
    // A statement waits at most 10 s for a lock another session holds, as the file database
    // waits for its busy file, unless the connection text sets options of its own.
    std::vector<const char*> keywords = {"connect_timeout", "fallback_application_name", "options",
                                         "dbname"};
    // connect_timeout is in seconds and lock_timeout in milliseconds. The connection text is the
    // first dbname, and with expand_dbname set to 1 it is expanded, so any keyword it sets
    // overrides these defaults.
    std::vector<const char*> values = {"10", "tavrio", "-c lock_timeout=10000", conninfo.c_str()};
    if (!user.empty()) {
        keywords.push_back("user");
        values.push_back(user.c_str());
    }
    // Only the first dbname is expanded as a connection text; a later one is a plain name.
    if (!database.empty()) {
        // This second dbname is a plain name, so it overrides one given in the connection text.
        keywords.push_back("dbname");
        values.push_back(database.c_str());
    }
    if (!secret.empty()) {
        // The password comes last, so it overrides any password in the connection text.
        keywords.push_back("password");
        values.push_back(secret.c_str());
    }
    // libpq reads both arrays up to a null entry.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    std::unique_ptr<pg_conn, TConnDeleter> conn(
        PQconnectdbParams(keywords.data(), values.data(), 1));
    if (conn == nullptr) {
        sodium_memzero(secret.data(), secret.size());
        throw TException("Out of memory connecting to \"" + RedactedConninfo(conninfo) + "\".");
    }
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        std::string reason = pg::FailureText(conn.get(), nullptr);
        // Both passwords are cut from the reason: the one used here and any written in the
        // connection text.
        Scrub(reason, secret);
        Scrub(reason, PgConninfoValue(conninfo, "password"));
        sodium_memzero(secret.data(), secret.size());
        // The database, host and port as libpq resolved them are preferred, with the redacted
        // connection text used only when no database name is known.
        const char* db = PQdb(conn.get());
        const char* host = PQhost(conn.get());
        std::string target;
        if (db != nullptr && *db != '\0') {
            target = "the database \"" + std::string(db) + "\" on " +
                     HostAndPort(host, PQport(conn.get()));
        } else {
            // Built piece by piece: GCC 12 warns falsely about "..." + std::string at -O3.
            target = '"';
            target += RedactedConninfo(conninfo);
            target += '"';
        }
        Scrub(target, PgConninfoValue(conninfo, "password"));
        throw TException("Could not connect to " + target + ": " + reason);
    }
    sodium_memzero(secret.data(), secret.size());
    // The cancel object is taken from the new connection before ownership moves. If it cannot be
    // made, Cancel returns false.
    FCancel.reset(PQgetCancel(conn.get()));
    FConn = std::move(conn);
}

// Connects with every non-empty setting the other connection currently uses, its password
// included. expand_dbname is 0, so dbname is taken as a plain name. The options array is separate
// from the other connection, and Where is read before Close, so OpenLike(*this) also works.
void TPgConnection::OpenLike(const TPgConnection& other) {
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
        PQconninfo(other.Handle()), PQconninfoFree);
    if (options == nullptr) {
        throw TException("Out of memory connecting again to " + other.Where() + ".");
    }
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    std::string secret;
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (option->val != nullptr && *option->val != '\0') {
            keywords.push_back(option->keyword);
            values.push_back(option->val);
            if (std::string_view(option->keyword) == "password") {
                secret = option->val;
            }
        }
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    const std::string where = other.Where();
    // Close runs before connecting, so a failure leaves this connection closed.
    Close();
    std::unique_ptr<pg_conn, TConnDeleter> conn(
        PQconnectdbParams(keywords.data(), values.data(), 0));
    if (conn == nullptr || PQstatus(conn.get()) != CONNECTION_OK) {
        std::string reason = conn ? pg::FailureText(conn.get(), nullptr) : "out of memory";
        Scrub(reason, secret);
        sodium_memzero(secret.data(), secret.size());
        throw TException("Could not connect again to " + where + ": " + reason);
    }
    sodium_memzero(secret.data(), secret.size());
    FCancel.reset(PQgetCancel(conn.get()));
    FConn = std::move(conn);
}

// The cancel object is released before the connection it was made from.
void TPgConnection::Close() {
    FCancel.reset();
    FConn.reset();
    FStreamOpen = false;
    FInCopy = false;
    FCopyBuffer.clear();
}

bool TPgConnection::IsOpen() const {
    return FConn != nullptr;
}

std::string TPgConnection::Database() const {
    return IsOpen() && PQdb(FConn.get()) ? PQdb(FConn.get()) : "";
}
std::string TPgConnection::Host() const {
    return IsOpen() && PQhost(FConn.get()) ? PQhost(FConn.get()) : "";
}
std::string TPgConnection::Port() const {
    return IsOpen() && PQport(FConn.get()) ? PQport(FConn.get()) : "";
}

pg_conn* TPgConnection::Handle() const {
    // A closed connection raises TDatabaseFault. Through Handle, RequireIdle raises the same.
    if (!FConn) {
        throw TDatabaseFault("The connection to the server is not open.");
    }
    return FConn.get();
}

std::string TPgConnection::Where() const {
    if (!FConn) {
        return "no database";
    }
    return "the database \"" + Database() + "\" on " +
           HostAndPort(PQhost(FConn.get()), PQport(FConn.get()));
}

void TPgConnection::RequireIdle() const {
    // This call is made only for its check.
    Handle();
    if (FStreamOpen) {
        throw TException("The connection to " + Where() + " is still reading the rows of a query.");
    }
    if (FInCopy) {
        throw TException("The connection to " + Where() + " is in the middle of a COPY.");
    }
}

void TPgConnection::RaiseLast(const std::string& doing) const {
    const std::string message =
        doing + " in " + Where() + " failed: " + pg::FailureText(FConn.get(), nullptr);
    if (PQstatus(FConn.get()) == CONNECTION_BAD) {
        throw TDatabaseFault(message);
    }
    throw TException(message);
}

std::int64_t TPgConnection::RunCommand(const std::string& sql, TPgParams params, bool prepared) {
    RequireIdle();
    pg_conn* conn = FConn.get();
    const int count = static_cast<int>(params.size());
    pg::TResult result;
    if (prepared) {
        result.reset(PQexecPrepared(conn, sql.c_str(), count, params.data(), nullptr, nullptr, 0));
    } else if (params.empty()) {
        // Without parameters PQexec is used, which also accepts several statements in one text,
        // while PQexecParams takes only one.
        result.reset(PQexec(conn, sql.c_str()));
    } else {
        result.reset(
            PQexecParams(conn, sql.c_str(), count, nullptr, params.data(), nullptr, nullptr, 0));
    }
    // A null result counts as a fatal error, so it reaches RaiseFailure below.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    switch (status) {
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK:
        case PGRES_EMPTY_QUERY:
            return pg::AffectedRows(result.get());
        case PGRES_COPY_IN:
            // A COPY FROM STDIN sent as a plain statement: end it with nothing stored.
            PQputCopyEnd(conn, "COPY FROM STDIN needs its rows from BeginCopy");
            while (pg::TResult rest{PQgetResult(conn)}) {
            }
            throw TException("COPY … FROM STDIN in " + Where() +
                             " needs its rows through a COPY of the program; nothing was stored.");
        case PGRES_COPY_OUT: {
            char* buffer = nullptr;
            // Rows of a COPY TO STDOUT are read and dropped. A result of -1 at the end or -2 on
            // error stops the loop, and the results are then drained.
            while (PQgetCopyData(conn, &buffer, 0) > 0) {
                PQfreemem(buffer);
            }
            while (pg::TResult rest{PQgetResult(conn)}) {
            }
            return 0;
        }
        default:
            break;
    }
    // Every other status reaches this point. RaiseFailure never returns, so no value is needed
    // after it.
    pg::RaiseFailure(conn, result.get(),
                     "The statement in " + Where() + " failed: " + pg::FailureText(conn, result.get()));
}

std::int64_t TPgConnection::Execute(const std::string& sql) {
    return RunCommand(sql, {}, false);
}

std::int64_t TPgConnection::Execute(const std::string& sql, TPgParams params) {
    return RunCommand(sql, params, false);
}

void TPgConnection::Prepare(const std::string& name, const std::string& sql) {
    RequireIdle();
    // No parameter types are given, so the server infers them from the statement.
    pg::TResult result(PQprepare(FConn.get(), name.c_str(), sql.c_str(), 0, nullptr));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        // The name is the program's own; the caller shows the statement itself.
        pg::RaiseFailure(FConn.get(), result.get(),
                         "Preparing the statement in " + Where() +
                             " failed: " + pg::FailureText(FConn.get(), result.get()));
    }
}

std::int64_t TPgConnection::ExecutePrepared(const std::string& name, TPgParams params) {
    return RunCommand(name, params, true);
}

std::optional<std::string> TPgConnection::QueryValue(const std::string& sql, TPgParams params) {
    RequireIdle();
    pg::TResult result(PQexecParams(FConn.get(), sql.c_str(), static_cast<int>(params.size()),
                                    nullptr, params.data(), nullptr, nullptr, 0));
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        pg::RaiseFailure(FConn.get(), result.get(),
                         "The query in " + Where() +
                             " failed: " + pg::FailureText(FConn.get(), result.get()));
    }
    // No rows, no columns or an SQL NULL give nullopt, while an empty string is returned as a
    // value.
    if (PQntuples(result.get()) == 0 || PQnfields(result.get()) == 0 ||
        PQgetisnull(result.get(), 0, 0)) {
        return std::nullopt;
    }
    return std::string(PQgetvalue(result.get(), 0, 0),
                       static_cast<std::size_t>(PQgetlength(result.get(), 0, 0)));
}

void TPgConnection::Begin() {
    // These go through Execute, so they are also refused while a stream or COPY is open.
    Execute("BEGIN");
}
void TPgConnection::Commit() {
    Execute("COMMIT");
}
void TPgConnection::Rollback() {
    Execute("ROLLBACK");
}
void TPgConnection::Savepoint(std::string_view name) {
    // The savepoint name is quoted, so any text can serve as a name.
    Execute("SAVEPOINT " + PgQuoteIdentifier(name));
}
void TPgConnection::RollbackTo(std::string_view name) {
    Execute("ROLLBACK TO SAVEPOINT " + PgQuoteIdentifier(name));
}
void TPgConnection::Release(std::string_view name) {
    Execute("RELEASE SAVEPOINT " + PgQuoteIdentifier(name));
}

bool TPgConnection::InTransaction() const {
    if (!FConn) {
        return false;
    }
    const PGTransactionStatusType status = PQtransactionStatus(FConn.get());
    // A failed transaction still counts, as it must be ended with ROLLBACK. RunSql's rollback in
    // the table creator relies on this.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool TPgConnection::TransactionFailed() const {
    return FConn && PQtransactionStatus(FConn.get()) == PQTRANS_INERROR;
}

bool TPgConnection::Cancel() {
    if (!FCancel) {
        return false;
    }
    char error[256];
    // Only whether the request was sent is reported; the error text is dropped. A request that was
    // sent does not promise that the statement stops.
    return PQcancel(FCancel.get(), error, sizeof error) == 1;
}

std::string TPgConnection::LockHolders(const std::string& table,
                                       const std::vector<std::string>& modes) {
    // Builds the array literal for $2 from the modes as given: {"RowExclusiveLock","ShareLock"}
    // gives {RowExclusiveLock,ShareLock}.
    std::string array = "{";
    for (const std::string& mode : modes) {
        if (array.size() > 1) {
            array += ',';
        }
        array += mode;
    }
    array += '}';
    const char* params[] = {table.c_str(), array.c_str()};
    // The server resolves the table text through regclass. Only granted relation locks held by
    // other sessions in the listed modes count. string_agg gives NULL when no row matches, which
    // becomes an empty string.
    return QueryValue(
               "SELECT string_agg(DISTINCT 'pid ' || l.pid"
               " || coalesce(', user \"' || a.usename || '\"', '')"
               " || CASE WHEN coalesce(a.application_name, '') <> ''"
               " THEN ', application \"' || a.application_name || '\"' ELSE '' END, '; ')"
               " FROM pg_catalog.pg_locks l"
               " LEFT JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid"
               " WHERE l.locktype = 'relation' AND l.relation = $1::regclass AND l.granted"
               " AND l.pid <> pg_backend_pid() AND l.mode = ANY ($2::text[])",
               params)
        .value_or("");
}

std::string TPgConnection::LockedTableMessage(const std::string& table,
                                              const std::vector<std::string>& modes,
                                              const std::string& waited) {
    std::string holders;
    try {
        holders = LockHolders(table, modes);
    } catch (const std::exception&) {
        // Who holds it stays untold; the message names the table all the same.
    }
    // The table text is shown as passed; it is not quoted here.
    std::string text = "The table " + table + " in " + Where() + " is locked by another session";
    if (!holders.empty()) {
        text += " (" + holders + ")";
    }
    // Example: "The table t in the database \"d\" on localhost:5432 is locked by another session
    // (pid 42, user \"u\"): the run waited 10 s for it and stopped."
    return text + ": the run waited " + waited + " for it and stopped.";
}

std::string TPgConnection::TypeName(std::uint32_t oid) {
    // Built-in types are answered without a query. Others are looked up in pg_type, and an unknown
    // oid comes back as its number in text.
    if (const std::string_view name = PgBuiltinTypeName(oid); !name.empty()) {
        return std::string(name);
    }
    const std::string text = std::to_string(oid);
    const char* params[] = {text.c_str()};
    return QueryValue("SELECT typname FROM pg_catalog.pg_type WHERE oid = $1::oid", params)
        .value_or(text);
}

}  // namespace tavrio
