#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

// libpq's handles, declared here so that nothing outside this folder includes libpq-fe.h.
struct pg_conn;
struct pg_cancel;

namespace tavrio {

class TPgRowStream;

// Parameters of a statement, $1..$n in order, in PostgreSQL's text form; nullptr is NULL.
// The texts must outlive the call they are given to.
using TPgParams = std::span<const char* const>;

// A column of a table as the catalog describes it; Type is format_type()'s text ("integer",
// "numeric(12,2)", "character varying(20)", "timestamp without time zone").
struct TPgField {
    std::string Name;
    std::string Type;
    bool NotNull = false;
};

// A statement that waited for a lock longer than the session's lock_timeout allows (another
// session holds the table). A fault: the next statement would wait alike.
class TPgLockTimeout : public TDatabaseFault {
public:
    using TDatabaseFault::TDatabaseFault;
};

// One connection to a PostgreSQL server, over libpq.
//
// Failures raise TException with the server's reason and the database and host concerned
// ("… the database "sales" on 127.0.0.1:5432 …"); a lost or unusable connection raises
// TDatabaseFault, a lock not granted within the lock_timeout TPgLockTimeout. No message ever holds a password: connection texts are shown only through
// RedactedConninfo, and a password that libpq might echo is cut out of its messages.
//
// Not thread-safe: one thread uses a connection and the row stream open on it, except Cancel,
// which any thread may call while the connection is open. While a row stream or a COPY is open,
// nothing else may be sent: other calls raise TException.
class TPgConnection {
public:
    TPgConnection();
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // Connects (closing an open connection first). conninfo is a libpq URI or keyword string.
    // A password given here reaches libpq as its own "password" keyword, overriding one in
    // conninfo; with none, the TAVRIO_PASSWORD environment variable is used when set, and
    // otherwise libpq's own sources (PGPASSWORD, ~/.pgpass, peer authentication). The password
    // is kept nowhere once connected. A user or database given here overrides conninfo's.
    void Open(const std::string& conninfo, std::string_view password = {},
              const std::string& user = {}, const std::string& database = {});
    // Connects to the same server and database as `other` (open), with the settings it
    // connected with, its password included: for a second connection of the same user (a window
    // that runs its own statements). The password goes from libpq to libpq and is kept nowhere.
    void OpenLike(const TPgConnection& other);
    void Close();
    bool IsOpen() const;
    // The database, host (or socket folder) and port of the open connection.
    std::string Database() const;
    std::string Host() const;
    std::string Port() const;
    // "the database "x" on host:port", for messages.
    std::string Where() const;

    // Runs SQL (one or more statements, as written) and returns the rows the last one affected
    // (0 for statements that report none); rows a select returns are discarded.
    std::int64_t Execute(const std::string& sql);
    // Runs one statement with $1..$n parameters.
    std::int64_t Execute(const std::string& sql, TPgParams params);
    // Prepared statements, known to this connection by name until it closes.
    void Prepare(const std::string& name, const std::string& sql);
    std::int64_t ExecutePrepared(const std::string& name, TPgParams params);
    // The first column of the first row of a one-statement query, nothing for no row or NULL.
    std::optional<std::string> QueryValue(const std::string& sql, TPgParams params = {});

    // Transactions. Savepoint names are quoted as identifiers.
    void Begin();
    void Commit();
    void Rollback();
    void Savepoint(std::string_view name);
    void RollbackTo(std::string_view name);
    void Release(std::string_view name);
    bool InTransaction() const;
    // Whether the open transaction has failed and only waits for a rollback.
    bool TransactionFailed() const;

    // COPY … FROM STDIN in text format. BeginCopy sends the COPY statement; PutCopyRow adds one
    // row (fields escaped here, nullptr for NULL) and PutCopyData text already in COPY's text
    // format; both buffer and send in blocks. EndCopy sends the rest and returns the rows the
    // server stored, or raises with the server's reason for the first row it refused (then
    // nothing of the COPY is stored, and an open transaction has failed). AbortCopy ends a COPY
    // so that the server stores none of it; nothing happens when none is open.
    void BeginCopy(const std::string& sql);
    void PutCopyRow(TPgParams fields);
    void PutCopyData(std::string_view data);
    std::int64_t EndCopy();
    void AbortCopy();
    bool InCopy() const { return FInCopy; }

    // Asks the server to stop the statement this connection runs; the statement then fails with
    // "canceling statement due to user request". Safe from any thread while the connection is
    // open (not during Open or Close); false when the request could not be sent.
    bool Cancel();

    // The catalog. ListSchemas gives the schemas this user may use, leaving out the system's
    // own (pg_catalog, information_schema, pg_toast, temporary ones); CurrentSchema the first
    // one of the search path that exists (empty when none does). ListTables gives the tables of
    // a schema (plain, partitioned and foreign, not partitions), FieldTypes a table's columns
    // in order (views too), raising TException when the table does not exist. Names are
    // matched exactly.
    std::vector<std::string> ListSchemas();
    std::string CurrentSchema();
    std::vector<std::string> ListTables(const std::string& schema);
    std::vector<TPgField> FieldTypes(const std::string& schema, const std::string& table);

    // The sessions other than this one that hold a lock on `table` (a qualified, quoted name)
    // in one of `modes` (as pg_locks names them: "RowExclusiveLock", "AccessExclusiveLock"),
    // "pid 12, user "u", application "a"; pid 13, user "v"", empty for none. Not while a
    // transaction has failed.
    std::string LockHolders(const std::string& table, const std::vector<std::string>& modes);
    // "The table T in <Where> is locked by another session (<holders>): the run waited <s> for
    // it and stopped.", the holders as LockHolders finds them, left out when it cannot.
    std::string LockedTableMessage(const std::string& table, const std::vector<std::string>& modes,
                                   const std::string& waited);

    // The name of a type by its OID (as TPgRowStream reports columns): common ones from a fixed
    // table, others looked up in pg_type (not while a row stream is open).
    std::string TypeName(std::uint32_t oid);

private:
    friend class TPgRowStream;
    struct TConnDeleter {
        void operator()(pg_conn* conn) const;
    };
    struct TCancelDeleter {
        void operator()(pg_cancel* cancel) const;
    };

    pg_conn* Handle() const;
    // Raises unless the connection is open and free for a new statement.
    void RequireIdle() const;
    // Raises the failure of the connection's last command, adding what was being done.
    [[noreturn]] void RaiseLast(const std::string& doing) const;
    std::int64_t RunCommand(const std::string& sql, TPgParams params, bool prepared);
    void FlushCopy();

    std::unique_ptr<pg_conn, TConnDeleter> FConn;
    std::unique_ptr<pg_cancel, TCancelDeleter> FCancel;
    bool FStreamOpen = false;
    bool FInCopy = false;
    std::string FCopyBuffer;
};

// Quotes a name as a PostgreSQL identifier: "name", with inner double quotes doubled.
std::string PgQuoteIdentifier(std::string_view name);

}  // namespace tavrio
