#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DBWriter.h"
#include "engine/PgFieldType.h"
#include "engine/PgValueConversion.h"

namespace tavrio {

class TPgConnection;

// How the PostgreSQL target moves rows to the server: the prepared row statement once per row,
// or COPY … FROM STDIN in batches (appending and replacing only: an update always runs row by
// row).
enum class TPgLoadMode { InsertRowByRow, CopyInBatches };

// The PostgreSQL target: the builder's row statement ($1..$n, see TPgSqlCreator) is prepared
// once, and every value is sent as text converted for its field's type (TPgValueConversion) or
// as NULL (the builder's HasValue).
//
// Row by row, every row runs inside a savepoint, so a row the server refuses (a text in an
// integer field, a NULL in a NOT NULL field, a duplicate key) undoes only itself and WriteRow
// reports it in LastError. In COPY batches, WriteRow only puts the row into the open COPY and
// reports success; the batch ends every BatchRows rows and at Close. A batch the server refuses
// is undone to the savepoint taken before it and its rows are run again one by one, each in a
// savepoint, so every good row lands; the refused ones wait in TakeLateFailures.
//
// Commits: to append and to update, the open transaction is committed once CommitRows rows
// (10,000 by default) have been written since the last commit or CommitInterval (100 ms) has
// passed since it, as the file database's target does, checked after every row, and in COPY
// batches after every batch; Close commits the rest, and so does Abort. A Replace is one
// transaction from its DELETE to the last row, committed at Close: Abort, a failure of the
// server or a writer destroyed before Close leave the table with the rows it had.
// A check (SetCheckOnly) is one transaction too, which Close and Abort roll back.
//
// The row statement is prepared before the DELETE of a Replace, so a statement that cannot run
// leaves the table as it was.
//
// A lost connection (TDatabaseFault) ends the run: WriteRow sets GetEndsRun and the rows of the
// uncommitted transaction, which the server undid, are counted in LostRows.
//
// A COMMIT whose answer never came (the server stopped, the connection lost while it ran) may or
// may not have been kept. Before every commit the writer reads the transaction's id; when the
// answer is lost it connects again and asks the server for that transaction's status, waiting up
// to CommitOutcomeWait for a server that restarts, and says so in a notice meanwhile. Kept, the
// rows count as written (a WriteRow that committed then succeeds, with GetEndsRun and
// GetRunFault set, since the run cannot go on); undone, they are lost; still unknown, they are
// counted in LostRows and UncertainRows, and AbortNote says that they may be in the table.
//
// Other writers: Open locks the table before anything else, a Replace in SHARE ROW EXCLUSIVE
// mode (so two Replaces, or an Append beside a Replace, follow one another; readers go on), the
// others in ROW EXCLUSIVE mode. Every transaction waits at most LockTimeout (10 s by default, as
// the file database's busy timeout) for a lock; a notice names the session that holds it while
// the writer waits, and a lock still not granted ends the run (at Open, LastError; later, as a
// fault of WriteRow) with a message naming the table and the sessions that hold it.
//
// Open, WriteRow and Close never raise for a failure of the server: LastError then holds the
// statement (each line followed by CR LF), an empty line and the server's message. SetValue
// clears it and raises TException for a field outside the builder's fields.
class TPgWriter : public TDBWriter {
public:
    TPgWriter();
    ~TPgWriter() override;
    TPgWriter(const TPgWriter&) = delete;
    TPgWriter& operator=(const TPgWriter&) = delete;

    // The connection must outlive the writer and have no transaction open at Open.
    void SetConnection(TPgConnection* connection) { FConnection = connection; }
    void SetLoadMode(TPgLoadMode mode) { FMode = mode; }
    // Rows per COPY batch (at least 1).
    void SetBatchRows(std::int64_t rows) { FBatchRows = rows < 1 ? 1 : rows; }
    // Rows after which Append and Update commit (at least 1).
    void SetCommitRows(std::int64_t rows) { FCommitRows = rows < 1 ? 1 : rows; }
    // Time after which Append and Update commit whatever rows they wrote since the last commit.
    void SetCommitInterval(std::chrono::milliseconds interval) { FCommitInterval = interval; }
    void SetDateSystem(TPgDateSystem system) { FConversion = TPgValueConversion(system); }
    // How long a statement waits for a lock another session holds (at least 1 ms).
    void SetLockTimeout(std::chrono::milliseconds timeout) {
        FLockTimeout = timeout.count() < 1 ? std::chrono::milliseconds(1) : timeout;
    }
    // How long the writer tries to reach the server again to learn the outcome of a commit whose
    // answer was lost.
    void SetCommitOutcomeWait(std::chrono::milliseconds wait) { FOutcomeWait = wait; }

    void Open() override;
    void Close() override;
    void SetValue(int index, std::u16string_view value) override;
    void WriteRow() override;
    void Abort() override;
    std::int64_t PendingRows() const override { return FPending; }
    std::int64_t LostRows() const override { return FLost; }
    std::int64_t UncertainRows() const override { return FUncertain; }
    std::string AbortNote() const override;

    // The rows refused when their batch ended, since the last call, oldest first.
    std::vector<TLateFailure> TakeLateFailures() override;
    // Copy (the default) or Insert; an update always runs row by row.
    void SetLoadOption(TLoadOption option) override {
        FMode = option == TLoadOption::Insert ? TPgLoadMode::InsertRowByRow
                                              : TPgLoadMode::CopyInBatches;
    }
    // Date, timestamp and time fields take a date cell's serial value, number fields a number
    // cell's value.
    bool WantsDateSerial(int index) const override;
    void SetDateSerial(int index, double serial) override;
    bool WantsNumber(int index) const override;
    void SetNumber(int index, double value) override;

    // COPY "s"."t" ("A", "B") FROM STDIN for the builder's table and fields.
    std::string CopySql() const;

private:
    using TRowValues = std::vector<std::optional<std::string>>;
    struct TBatchRow {
        std::int64_t Number = 0;
        TRowValues Values;
    };

    bool IsReplace() const { return LoadType == TLoadType::Replace; }
    bool Copying() const {
        return FMode == TPgLoadMode::CopyInBatches && LoadType != TLoadType::Update;
    }
    // Raises TException when the user lacks a privilege the run needs on the table (checked
    // before anything is sent, so a Copy or a row-by-row run alike fails at Open).
    void RequirePrivileges();
    // The values as libpq takes them, pointing into `values`; valid until the next call.
    const std::vector<const char*>& Params(const TRowValues& values);
    // Clears LastError and the field's value, then runs convert(at) to set it; a failure is kept
    // for WriteRow, the first of the row.
    template <class TConvert>
    void Convert(int index, TConvert&& convert);
    // Runs the prepared statement in a savepoint; the server's message when it refused the row.
    std::optional<std::string> RunRow(const TRowValues& values);
    // Ends the open COPY batch; refused rows go to the late failures.
    void EndBatch();
    // Commits and opens the next transaction once enough rows were written (not for Replace).
    void CommitGroup();
    // BEGIN, with the lock timeout for the transaction.
    void BeginTransaction();
    // Takes the table's lock for the run (see the class comment); raises TException naming the
    // sessions that hold it when it is not granted in time.
    void LockTable();
    // The lock modes of other sessions that keep the writer from taking its own.
    static std::vector<std::string> ConflictingModes(bool forReplace);
    // The message for a lock not granted within the lock timeout.
    std::string LockMessage(bool forReplace);
    // What became of a commit: kept, undone, or (the server unreachable) unknown.
    enum class TCommitOutcome { Kept, Undone, Unknown };
    // Commits the open transaction. A commit the server refused raises; one whose answer was
    // lost is asked about (see the class comment) and its outcome returned, with the failure in
    // FCommitFailure.
    TCommitOutcome CommitTransaction();
    // Asks a new connection for the status of transaction `xid`.
    TCommitOutcome AskOutcome(const std::string& xid);
    // After a commit whose answer was lost: counts the pending rows by its outcome and ends the
    // writer; the text for the run's fault.
    std::string EndAfterLostCommit(TCommitOutcome outcome);
    // After a failure of the server or its connection: gives up the open transaction, counting
    // its rows as lost.
    void GiveUp();
    void ResetRow();

    TPgConnection* FConnection = nullptr;
    TPgLoadMode FMode = TPgLoadMode::InsertRowByRow;
    TPgValueConversion FConversion;
    std::int64_t FBatchRows = 5000;
    std::int64_t FCommitRows = 10000;
    std::chrono::milliseconds FCommitInterval{100};
    std::chrono::steady_clock::time_point FLastCommit;
    std::chrono::milliseconds FLockTimeout{10000};
    std::chrono::milliseconds FOutcomeWait{30000};
    std::string FCommitFailure;

    std::string FRowSql;
    std::string FStatementName;
    // Per field: its type name and date format, read at Open.
    std::vector<std::string> FTypes;
    std::vector<std::string> FDateFormats;
    std::vector<TPgTypeKind> FKinds;
    std::vector<const char*> FParams;
    TRowValues FValues;
    // The first conversion failure of the current row.
    std::string FValueError;

    bool FOpen = false;
    std::int64_t FRowNumber = 0;
    std::vector<TBatchRow> FBatch;
    bool FInBatch = false;
    std::vector<TLateFailure> FLate;
    std::int64_t FPending = 0;
    std::int64_t FLost = 0;
    std::int64_t FUncertain = 0;
};

}  // namespace tavrio
