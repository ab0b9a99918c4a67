#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/RegionalSettings.h"

namespace tavrio {

class TRecordset;

// A connection to one database file of the embedded engine.
//
// Open reads the connection string (see ConnectionString.h), checks the file and the account and
// raises TException with a message naming the file when it cannot open it; a failed open creates
// and changes nothing. The journal runs in WAL mode with synchronous NORMAL and a busy timeout,
// so readers in other processes never make a write fail.
//
// Read-only databases: when this user cannot write the file, or cannot make the engine's journal
// files in its folder (CanWrite, WriteAccess.h), the database opens read-only: selects and schema
// rowsets work, nothing is written at open (no journal mode change, no log copier), and every
// write raises "The database "<file>" is read-only.". A database in WAL mode whose folder cannot
// be written is opened as unchanging (the engine's immutable mode, no locks and no log), which is
// true as long as nobody else can write there either; when a log of such a database still holds
// changes and its index file is missing, the open fails instead of showing rows without them.
//
// Values bound for columns are converted with the regional settings given here (those of the
// process locale when the connection was made, until SetRegionalSettings is called; the C and POSIX
// locales give EnUS()).
//
// Batches: the database writer groups its rows' statements into transactions. A command marked
// SetBatched(true) begins a batch when none is open and, after it has run, commits the batch once
// it is older than the batch interval (100 ms unless set). Every other use of the connection (a
// command or result set not marked batched, a schema rowset, Close) commits an open batch first,
// so what anything else reads or does sees every row written. Any statement, and beginning or
// committing a batch, first resets the cursor a result set may have left part-way between its
// page reads (see TRecordset), so it never holds a lock or an old snapshot against them. A statement that fails inside a
// batch undoes only its own changes; the batch goes on. A failure of the database itself
// (TDatabaseFault: a full disk, an I/O error) may undo the whole batch.
//
// A held batch is one transaction for a whole run (the database writer's Replace, whose delete
// and new rows must commit together): nothing commits it but CommitHeldBatch, and
// RollbackBatch undoes it. While it is held, other uses of the connection read what the run has
// written so far, and a statement that would write raises TException instead of joining the
// run's transaction. Closing the connection undoes a held batch.
//
// Not thread-safe: one thread uses a connection and the commands and result sets bound to it.
// Commands and result sets must be closed or freed before the connection is freed.
class TConnection {
public:
    TConnection();
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    void SetConnectionString(std::string text);
    const std::string& ConnectionString() const { return FConnectionString; }
    // Nothing is ever asked of the user here; kept so callers can state it.
    void SetLoginPrompt(bool prompt) { FLoginPrompt = prompt; }
    bool LoginPrompt() const { return FLoginPrompt; }

    void SetRegionalSettings(const TRegionalSettings& settings);
    const TRegionalSettings& RegionalSettings() const { return FRegionalSettings; }

    // Opens the database of the connection string (closing an open one first).
    void Open();
    // Commits an open batch and closes; nothing happens when closed.
    void Close();
    bool IsOpen() const;
    // The database file of the open connection (empty when closed).
    const std::string& FileName() const { return FFileName; }
    // Whether the open database is read-only (see above); false when closed.
    bool IsReadOnly() const;
    // What anything that writes calls before it starts: raises TException "The database
    // "<file>" is read-only." when the open database is read-only, else does nothing.
    void RequireWritable() const;

    // The TABLES schema rowset: fields TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
    // ("TABLE" for the user's tables, "VIEW", "SYSTEM TABLE" for the engine's own), DESCRIPTION.
    // Raises when the connection is closed.
    std::unique_ptr<TRecordset> OpenTablesSchema();
    // The COLUMNS schema rowset restricted to one table (letter case ignored): fields
    // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION (1-based),
    // COLUMN_HASDEFAULT, IS_NULLABLE, DATA_TYPE (OLE DB code), CHARACTER_MAXIMUM_LENGTH,
    // NUMERIC_PRECISION, NUMERIC_SCALE, TYPE_NAME. No rows for an unknown table.
    std::unique_ptr<TRecordset> OpenColumnsSchema(std::string_view tableName);

    // Executes one statement without a result set; the rows affected.
    std::int64_t Execute(std::string_view sql);

    // Batches (see above). BeginBatch does nothing when a batch is open; CommitBatch and
    // RollbackBatch do nothing when none is.
    void BeginBatch();
    void CommitBatch();
    void RollbackBatch();
    bool InBatch() const;
    // Begins a batch (committing an open one first) and holds it; see above.
    void HoldBatch();
    // Commits the held batch and lets it go; nothing happens when none is held.
    void CommitHeldBatch();
    bool BatchHeld() const;
    // Batches are numbered from 1 as they begin; BatchNumber is the open one's, or the last
    // one's. A batch that ended is either committed or lost: BatchLost tells, for the batch that
    // ended last (rolled back, undone by the engine, or cut off by closing).
    std::uint64_t BatchNumber() const;
    bool BatchLost(std::uint64_t number) const;
    // What a statement of its own that writes calls first: commits an open batch, or raises
    // TException while a batch is held.
    void CommitBatchForWrite();
    void SetBatchInterval(std::chrono::milliseconds interval) { FBatchInterval = interval; }
    std::chrono::milliseconds BatchInterval() const { return FBatchInterval; }
    // How long a statement waits for another connection's write lock before it fails as busy
    // (10 s unless set; applies at once and to later opens).
    void SetBusyTimeout(std::chrono::milliseconds timeout);
    // Commits an open batch when it is older than the batch interval; whether it committed.
    bool CommitBatchIfDue();

    // Cancels the statement that runs now (called from a message handled while it runs, see
    // SetPumpWhileRunning): it fails with "The statement was cancelled." and changes nothing.
    // Does nothing when no statement runs.
    void Interrupt();
    // While set, a statement that runs for long lets the user interface handle its pending
    // messages (MessagePumpService) every few milliseconds, so a Break command reaches Interrupt
    // and the window repaints. Any other use of the connection from those messages raises
    // TException (the database is busy) until the statement ends.
    void SetPumpWhileRunning(bool pump);
    bool PumpWhileRunning() const;

    // The engine behind the connection; only the provider's own files use it.
    struct TImpl;
    TImpl& Impl();

private:
    std::string FConnectionString;
    bool FLoginPrompt = false;
    TRegionalSettings FRegionalSettings = TRegionalSettings::User();
    std::string FFileName;
    std::chrono::milliseconds FBatchInterval{100};
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace tavrio
