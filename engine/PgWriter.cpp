/*
 * Loads rows into a PostgreSQL table over one connection, inside transactions the writer begins
 * and commits itself. Open must come first: it begins a transaction, checks the table privilege,
 * locks the table, prepares the row statement and, for a Replace, deletes the old rows. For each
 * row the caller sets values with SetValue, SetDateSerial or SetNumber, which convert them into
 * FValues, then calls WriteRow, which either streams the row into a COPY batch or runs the
 * prepared statement under a savepoint; CommitGroup commits groups unless HoldsWholeRun. Close or
 * Abort ends the run, and a commit whose answer is lost is settled by asking the server for the
 * transaction's status. FPending, FLost and FUncertain count rows sent but uncommitted, lost, and
 * of unknown fate.
 */
#include "engine/PgWriter.h"

#include <atomic>
#include <thread>

#include "database/PgSqlNames.h"
#include "database/postgres/PgConnection.h"
#include "engine/AccessWriter.h"
#include "engine/PgDateFormatParser.h"
#include "engine/PgFieldType.h"
#include "engine/SqlCreator.h"
#include "platform/Exception.h"
#include "platform/NameValueList.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

// A savepoint per row lets a refused row be rolled back without aborting the whole transaction;
// the batch savepoint marks where a COPY batch began, and the lock savepoint undoes a failed LOCK
// TABLE.
constexpr std::string_view kRowSavepoint = "tavrio_row";
constexpr std::string_view kBatchSavepoint = "tavrio_batch";
constexpr std::string_view kLockSavepoint = "tavrio_lock";

// Thrown inside the writer once a commit's answer was lost and the writer has ended.
struct TCommitEnded {};

// Whole seconds are shown as seconds, anything else in milliseconds: 5000 gives "5 s", 1500 gives
// "1500 ms".
std::string Seconds(std::chrono::milliseconds time) {
    const auto ms = time.count();
    if (ms % 1000 == 0) {
        return std::to_string(ms / 1000) + " s";
    }
    return std::to_string(ms) + " ms";
}

// Prepared statements live as long as the connection: every run takes a name of its own.
std::string NextStatementName() {
    // Static and atomic, so writers on any thread of the process draw distinct numbers; the first
    // name is tavrio_row_1.
    static std::atomic<std::uint64_t> counter{0};
    return "tavrio_row_" + std::to_string(++counter);
}

// The statement text as lines, a CR LF, then the error, as every statement failure of the writer
// is reported.
std::string StatementFailure(std::string_view sql, const std::exception& error) {
    return TAccessWriter::TextAsLines(sql) + "\r\n" + error.what();
}

}  // namespace

TPgWriter::TPgWriter() = default;

// Only an open writer has a transaction to end. A destructor must not throw, hence the catch of
// everything.
TPgWriter::~TPgWriter() {
    if (!FOpen) {
        return;
    }
    try {
        if (HoldsWholeRun()) {
            // A Replace that never reached Close, or a check: the table keeps its old rows.
            FConnection->AbortCopy();
            FConnection->Rollback();
        } else {
            Close();
        }
    } catch (...) {
        // Nobody is left to tell; the server undoes what was not committed.
    }
}

// Columns follow Creator->Fields(), the same order as FValues, so each COPY row's values land in
// their own columns.
std::string TPgWriter::CopySql() const {
    std::string columns;
    for (const std::string& field : Creator->Fields()) {
        if (!columns.empty()) {
            columns += ", ";
        }
        columns += PgQuoteIdentifier(field);
    }
    return "COPY " + PgQualifiedName(Creator->Schema(), Creator->TableName()) + " (" + columns +
           ") FROM STDIN";
}

// All run state is reset first so a reused writer starts clean. Every failure of Open is reported
// through LastError with FOpen left false, never thrown.
void TPgWriter::Open() {
    LastError.clear();
    EndsRun = false;
    FOpen = false;
    FPending = 0;
    FLost = 0;
    FRowNumber = 0;
    ReplaceUndone = false;
    RunFault.clear();
    FUncertain = 0;
    FCommitFailure.clear();
    FBatch.clear();
    FInBatch = false;
    FLate.clear();
    FLastCommit = std::chrono::steady_clock::now();
    if (Creator == nullptr) {
        LastError = "The import has no statement builder.";
        return;
    }
    if (FConnection == nullptr || !FConnection->IsOpen()) {
        LastError = "The import has no open connection to the PostgreSQL server.";
        return;
    }
    // Holds the statement being run so a failure can show it; cleared for steps whose messages
    // stand alone.
    std::string doing;
    try {
        doing = "BEGIN";
        BeginTransaction();
        doing.clear();
        RequirePrivileges();
        // Before the statement is prepared: preparing it reads the table, which waits behind a
        // session that holds it exclusively.
        LockTable();
        // Prepared before the table is emptied: a statement that cannot run (a field the table
        // lacks, no key to update by) must not cost the table its rows.
        doing.clear();
        // Cleared before GetRowSql, whose TException (no key, nothing to update) is reported as it
        // stands.
        FRowSql = Creator->GetRowSql();
        doing = FRowSql;
        FStatementName = NextStatementName();
        FConnection->Prepare(FStatementName, FRowSql);
        // The delete runs inside the open transaction, so any later failure rolls it back along
        // with the rows.
        if (IsReplace()) {
            doing = Creator->GetDeleteSql();
            FConnection->Execute(doing);
        }
    } catch (const std::exception& e) {
        LastError = doing.empty() ? std::string(e.what()) : StatementFailure(doing, e);
        // A failure of the rollback itself is left unreported; the message of the first failure is
        // kept.
        try {
            if (FConnection->InTransaction()) {
                FConnection->Rollback();
            }
        } catch (const std::exception&) {
            // the server undoes the transaction with the connection
        }
        return;
    }
    // Type, kind and date format are looked up once per run, indexed like the fields; the date
    // format's key is the field name plus the type's KeySuffix.
    const std::vector<std::string>& fields = Creator->Fields();
    FTypes.clear();
    FKinds.clear();
    FDateFormats.clear();
    for (const std::string& field : fields) {
        const std::string type = Creator->FieldTypes().Value(field);
        FDateFormats.push_back(
            Creator->DateFormats().Value(field + TPgDateFormatParser::KeySuffix(type)));
        FKinds.push_back(PgTypeKind(type));
        FTypes.push_back(type);
    }
    // One slot per field; an empty slot is sent as SQL NULL.
    FValues.assign(fields.size(), std::nullopt);
    FValueError.clear();
    FOpen = true;
}

// SET LOCAL lasts only until the transaction ends, so every begin sets the lock timeout again,
// including the one after each group commit.
void TPgWriter::BeginTransaction() {
    FConnection->Begin();
    FConnection->Execute("SET LOCAL lock_timeout = " + std::to_string(FLockTimeout.count()));
}

// These are PostgreSQL's lock modes that conflict with SHARE ROW EXCLUSIVE (Replace) or with ROW
// EXCLUSIVE (other loads), used to find the sessions in the way.
std::vector<std::string> TPgWriter::ConflictingModes(bool forReplace) {
    // The modes that conflict with the one the writer takes (see LockTable).
    if (forReplace) {
        return {"RowExclusiveLock",      "ShareUpdateExclusiveLock", "ShareLock",
                "ShareRowExclusiveLock", "ExclusiveLock",            "AccessExclusiveLock"};
    }
    return {"ShareLock", "ShareRowExclusiveLock", "ExclusiveLock", "AccessExclusiveLock"};
}

std::string TPgWriter::LockMessage(bool forReplace) {
    return FConnection->LockedTableMessage(
        PgQualifiedName(Creator->Schema(), Creator->TableName()), ConflictingModes(forReplace),
        Seconds(FLockTimeout));
}

void TPgWriter::LockTable() {
    const std::string table = PgQualifiedName(Creator->Schema(), Creator->TableName());
    const bool replace = IsReplace();
    // SHARE ROW EXCLUSIVE conflicts with itself and with ROW EXCLUSIVE, so no other session writes
    // the table while a Replace deletes and refills it; ROW EXCLUSIVE leaves other row writers
    // free.
    const std::string lock =
        "LOCK TABLE " + table + " IN " + (replace ? "SHARE ROW EXCLUSIVE" : "ROW EXCLUSIVE") + " MODE";
    FConnection->Savepoint(kLockSavepoint);
    try {
        // NOWAIT fails at once on a conflict, so the user is told who holds the lock before the
        // wait starts. The failed statement aborts the transaction, hence the rollback to the
        // savepoint.
        FConnection->Execute(lock + " NOWAIT");
    } catch (const TPgLockTimeout&) {
        FConnection->RollbackTo(kLockSavepoint);
        std::string holders;
        try {
            // A TDatabaseFault ends Open; any other error only leaves the holders unnamed.
            holders = FConnection->LockHolders(table, ConflictingModes(replace));
        } catch (const TDatabaseFault&) {
            throw;
        } catch (const std::exception&) {
            // untold, as above
        }
        Notice("The table " + table + " is locked by " +
               (holders.empty() ? std::string("another session")
                                : "another session (" + holders + ")") +
               "; waiting up to " + Seconds(FLockTimeout) + " for it.");
        try {
            FConnection->Execute(lock);
        } catch (const TPgLockTimeout&) {
            // The second try waits up to the lock_timeout set in BeginTransaction before failing.
            FConnection->RollbackTo(kLockSavepoint);
            throw TException(LockMessage(replace));
        }
    }
    FConnection->Release(kLockSavepoint);
}

// The transaction id is read before committing, since it is what the server can be asked about if
// the commit's answer is lost. A non-empty FCommitFailure afterwards tells callers the answer was
// lost.
TPgWriter::TCommitOutcome TPgWriter::CommitTransaction() {
    const std::optional<std::string> xid = FConnection->QueryValue("SELECT txid_current()");
    try {
        FConnection->Commit();
        return TCommitOutcome::Kept;
    } catch (const TDatabaseFault& e) {
        FCommitFailure = e.what();
    }
    if (!xid) {
        return TCommitOutcome::Unknown;
    }
    return AskOutcome(*xid);
}

// Polls every 200 ms until FOutcomeWait has passed, each try on a fresh connection opened like the
// lost one. committed gives Kept, aborted Undone, no status Unknown; in progress or any failure to
// connect or query tries again.
TPgWriter::TCommitOutcome TPgWriter::AskOutcome(const std::string& xid) {
    Notice(Format("The server did not answer the commit of %lld rows (%s). Asking it whether they "
                  "were kept, for up to %s.",
                  static_cast<long long>(FPending), FCommitFailure.c_str(),
                  Seconds(FOutcomeWait).c_str()));
    const auto deadline = std::chrono::steady_clock::now() + FOutcomeWait;
    for (;;) {
        try {
            TPgConnection probe;
            probe.OpenLike(*FConnection);
            const char* params[] = {xid.c_str()};
            std::optional<std::string> status;
            try {
                status = probe.QueryValue("SELECT txid_status($1::bigint)", params);
            } catch (const TDatabaseFault&) {
                throw;
            } catch (const std::exception& e) {
                // A server that restarted without the transaction's id in its log: its commit
                // was never written either.
                if (std::string_view(e.what()).find("in the future") != std::string_view::npos) {
                    return TCommitOutcome::Undone;
                }
                throw;
            }
            if (status == "committed") {
                return TCommitOutcome::Kept;
            }
            if (status == "aborted") {
                return TCommitOutcome::Undone;
            }
            if (!status) {
                return TCommitOutcome::Unknown;  // too old for the server to remember
            }
            // "in progress": the server has not finished with it yet.
        } catch (const std::exception&) {
            // not back yet
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return TCommitOutcome::Unknown;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// Ends the writer whatever the outcome. Worked: 500 pending rows with Unknown add 500 to FLost and
// set FUncertain to 500, which AbortNote then reports; with Kept nothing is counted lost.
std::string TPgWriter::EndAfterLostCommit(TCommitOutcome outcome) {
    const std::int64_t rows = FPending;
    FOpen = false;
    FInBatch = false;
    FBatch.clear();
    FPending = 0;
    std::string text = "the server did not answer the commit of the last " +
                       std::to_string(rows) + (rows == 1 ? " row" : " rows") + " (" +
                       FCommitFailure + ")";
    switch (outcome) {
        case TCommitOutcome::Kept:
            text += "; asked again, the server says the commit was kept.";
            break;
        case TCommitOutcome::Undone:
            FLost += rows;
            if (IsReplace()) {
                ReplaceUndone = true;
            }
            text += "; asked again, the server says the commit was undone.";
            break;
        case TCommitOutcome::Unknown:
            FLost += rows;
            FUncertain = rows;
            text += "; whether it was kept is unknown: the server could not be asked.";
            break;
    }
    try {
        FConnection->Close();
    } catch (const std::exception&) {
        // closing a lost connection only frees it
    }
    return text;
}

// The special note applies only when a commit's fate is unknown and the run was not a check.
std::string TPgWriter::AbortNote() const {
    if (FUncertain > 0 && !CheckOnly) {
        const std::string table = Creator != nullptr ? Creator->TableName() : std::string();
        if (IsReplace()) {
            return "Whether this Replace was kept is unknown: the table \"" + table +
                   "\" holds either the rows it had before the run or all of this run's rows.";
        }
        return Format("Whether the last %lld rows are in the table \"%s\" too is unknown; count "
                      "the table: a resumed run starts from what it holds.",
                      static_cast<long long>(FUncertain), table.c_str());
    }
    return TDBWriter::AbortNote();
}

void TPgWriter::RequirePrivileges() {
    const std::string table = PgQualifiedName(Creator->Schema(), Creator->TableName());
    // What the run does to the table: a Replace deletes and inserts, an update updates.
    const char* privilege = LoadType == TLoadType::Update    ? "UPDATE"
                            : LoadType == TLoadType::Replace ? "INSERT, DELETE"
                                                             : "INSERT";
    const char* params[] = {table.c_str(), privilege};
    const std::optional<std::string> granted =
        FConnection->QueryValue("SELECT has_table_privilege($1, $2)", params);
    // The function returns a boolean, whose text form is t; f or a null both refuse the run.
    if (granted != "t") {
        throw TException("Permission denied: the user may not " + LowerCaseAscii(privilege) +
                         " the rows of " + table + " in " + FConnection->Where() + ".");
    }
}

// Indexes outside the fields give false; before Open, FKinds is empty, so every index does.
bool TPgWriter::WantsDateSerial(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= FKinds.size()) {
        return false;
    }
    const TPgTypeKind kind = FKinds[static_cast<std::size_t>(index)];
    return IsPgDateKind(kind) || kind == TPgTypeKind::Time;
}

bool TPgWriter::WantsNumber(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < FKinds.size() &&
           IsPgNumberKind(FKinds[static_cast<std::size_t>(index)]);
}

// Conversion errors never leave here: the slot is emptied first, so a failed value stays null, and
// only the first error of the row is kept in FValueError for WriteRow to report.
template <class TConvert>
void TPgWriter::Convert(int index, TConvert&& convert) {
    // The failure of the previous row is not this value's.
    LastError.clear();
    if (index < 0 || static_cast<std::size_t>(index) >= FValues.size()) {
        throw TException(Format("The import has no field %d to take a value", index + 1));
    }
    const auto at = static_cast<std::size_t>(index);
    FValues[at].reset();
    try {
        convert(at);
    } catch (const std::exception& e) {
        if (FValueError.empty()) {
            FValueError = e.what();
        }
    }
}

// A cell HasValue calls null leaves the slot empty, which is sent as NULL.
void TPgWriter::SetValue(int index, std::u16string_view value) {
    Convert(index, [&](std::size_t at) {
        if (Creator->HasValue(index, value)) {
            FValues[at] = FConversion.FromText(Creator->Fields()[at], FTypes[at], FKinds[at], value,
                                               FDateFormats[at]);
        }
    });
}

// Date and number cells skip the null test: they always carry a value.
void TPgWriter::SetDateSerial(int index, double serial) {
    Convert(index, [&](std::size_t at) {
        FValues[at] = FConversion.FromSerial(Creator->Fields()[at], FTypes[at], FKinds[at], serial);
    });
}

void TPgWriter::SetNumber(int index, double value) {
    Convert(index, [&](std::size_t at) {
        FValues[at] = FConversion.FromNumber(Creator->Fields()[at], FKinds[at], value);
    });
}

void TPgWriter::ResetRow() {
    for (auto& value : FValues) {
        value.reset();
    }
    FValueError.clear();
}

// The pointers point into the strings of values, so they are valid only while values lives
// unchanged; FParams is reused to spare an allocation per row.
const std::vector<const char*>& TPgWriter::Params(const TRowValues& values) {
    FParams.clear();
    for (const auto& value : values) {
        FParams.push_back(value ? value->c_str() : nullptr);
    }
    return FParams;
}

// A TDatabaseFault passes up and ends the run; any other error rolls the row back to its savepoint
// and returns the server's message, leaving the transaction usable.
std::optional<std::string> TPgWriter::RunRow(const TRowValues& values) {
    const std::vector<const char*>& params = Params(values);
    FConnection->Savepoint(kRowSavepoint);
    try {
        FConnection->ExecutePrepared(FStatementName, params);
    } catch (const TDatabaseFault&) {
        throw;
    } catch (const std::exception& e) {
        FConnection->RollbackTo(kRowSavepoint);
        FConnection->Release(kRowSavepoint);
        return std::string(e.what());
    }
    FConnection->Release(kRowSavepoint);
    return std::nullopt;
}

// When the server refuses the batch, all of it is rolled back to the batch savepoint and replayed
// row by row through the prepared statement to find the refused rows. Worked: a batch of 100 with
// row 37 refused keeps 99 rows pending and records one late failure for row 37.
void TPgWriter::EndBatch() {
    if (!FInBatch) {
        return;
    }
    FInBatch = false;
    std::vector<TBatchRow> batch;
    batch.swap(FBatch);
    try {
        FConnection->EndCopy();
        FConnection->Release(kBatchSavepoint);
        return;
    } catch (const TDatabaseFault&) {
        throw;
    } catch (const std::exception&) {
        // Some row of the batch was refused; which one is found row by row below.
    }
    FConnection->RollbackTo(kBatchSavepoint);
    for (const TBatchRow& row : batch) {
        if (std::optional<std::string> failure = RunRow(row.Values)) {
            FLate.push_back({row.Number, TAccessWriter::TextAsLines(FRowSql) + "\r\n" + *failure});
            --FPending;
        }
    }
    FConnection->Release(kBatchSavepoint);
}

// Commits once FPending reaches FCommitRows or FCommitInterval has passed since the last commit; a
// run that holds everything in one transaction commits only in Close.
void TPgWriter::CommitGroup() {
    if (HoldsWholeRun() || FPending == 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (FPending < FCommitRows && now - FLastCommit < FCommitInterval) {
        return;
    }
    const TCommitOutcome outcome = CommitTransaction();
    // Every other commit failure has already thrown out of CommitTransaction, so this test only
    // catches a lost answer.
    if (!FCommitFailure.empty()) {
        RunFault = EndAfterLostCommit(outcome);
        throw TCommitEnded{};
    }
    FPending = 0;
    FLastCommit = now;
    try {
        BeginTransaction();
    } catch (const std::exception& e) {
        // The rows are committed, this one with them: the run ends without a failed row.
        RunFault = std::string("the next transaction could not begin after a commit: ") + e.what();
        GiveUp();
        throw TCommitEnded{};
    }
}

// Every uncommitted row counts as lost, and a Replace is marked undone, since the rollback
// restores the old rows.
void TPgWriter::GiveUp() {
    FOpen = false;
    FInBatch = false;
    FBatch.clear();
    FLost += FPending;
    FPending = 0;
    if (IsReplace()) {
        ReplaceUndone = true;
    }
    try {
        if (FConnection->IsOpen()) {
            FConnection->AbortCopy();
            if (FConnection->InTransaction()) {
                FConnection->Rollback();
            }
        }
    } catch (const std::exception&) {
        // the server undoes the transaction with the connection
    }
}

// LastError and EndsRun describe only this row. The row number advances even for a row that failed
// conversion, so late failures and reports count the same rows.
void TPgWriter::WriteRow() {
    LastError.clear();
    EndsRun = false;
    if (!FOpen) {
        LastError = "The import target is not open.";
        return;
    }
    ++FRowNumber;
    // A row with a conversion error is reported failed without reaching the server.
    if (!FValueError.empty()) {
        LastError = FValueError;
        ResetRow();
        return;
    }
    const bool copying = Copying();
    bool reported = false;
    RunFault.clear();
    try {
        if (copying) {
            // Each batch starts with its savepoint and a new COPY, so EndBatch can undo exactly
            // this batch.
            if (!FInBatch) {
                FConnection->Savepoint(kBatchSavepoint);
                FConnection->BeginCopy(CopySql());
                FInBatch = true;
            }
            FConnection->PutCopyRow(Params(FValues));
            FBatch.push_back({FRowNumber, FValues});
            ++FPending;
            reported = true;
            // A full batch is ended before the commit check, so its refused rows are found before
            // anything is committed.
            if (static_cast<std::int64_t>(FBatch.size()) >= FBatchRows) {
                EndBatch();
                CommitGroup();
            }
        } else if (std::optional<std::string> failure = RunRow(FValues)) {
            LastError = TAccessWriter::TextAsLines(FRowSql) + "\r\n" + *failure;
        } else {
            ++FPending;
            reported = true;
            CommitGroup();
        }
    } catch (const TCommitEnded&) {
        // The row is in the transaction the lost commit ended: counted by its outcome.
        EndsRun = true;
    } catch (const std::exception& e) {
        // The transaction cannot go on: the connection is lost, a lock was not granted in time,
        // or the server refused a statement of the writer's own (a savepoint, a commit).
        const bool lockTimeout = dynamic_cast<const TPgLockTimeout*>(&e) != nullptr;
        LastError = StatementFailure(copying ? CopySql() : FRowSql, e);
        EndsRun = true;
        // The row already counted in FPending is reported failed here, so it must not also count
        // as lost in GiveUp; if EndBatch already made it a late failure, it was taken off then.
        if (reported && FPending > 0 && (FLate.empty() || FLate.back().RowNumber != FRowNumber)) {
            --FPending;  // this row is reported failed, not lost (unless already a late failure)
        }
        GiveUp();
        // LockMessage asks the server who holds the table, which needs the connection still open.
        if (lockTimeout && FConnection->IsOpen()) {
            LastError = LockMessage(IsReplace());
        }
    }
    ResetRow();
}

// A check rolls back everything it wrote; a load commits. After a lost commit, a kept outcome is
// only a notice, any other fails the close.
void TPgWriter::Close() {
    LastError.clear();
    if (!FOpen) {
        return;
    }
    try {
        EndBatch();
        if (CheckOnly) {
            FConnection->Rollback();
        } else if (const TCommitOutcome outcome = CommitTransaction(); !FCommitFailure.empty()) {
            const std::string text = EndAfterLostCommit(outcome);
            if (outcome != TCommitOutcome::Kept) {
                LastError = "The last rows could not be committed: " + text;
            } else {
                Notice("After the last row, " + text);
            }
            return;
        }
        FPending = 0;
        FOpen = false;
    } catch (const std::exception& e) {
        LastError = Format("The last rows could not be committed: %s", e.what());
        GiveUp();
    }
}

// Any load other than a Replace, and any check, ends as Close does, keeping committed rows and
// committing pending ones; a Replace is rolled back whole so the table keeps its old rows.
void TPgWriter::Abort() {
    if (!IsReplace() || CheckOnly) {
        Close();
        return;
    }
    LastError.clear();
    if (FOpen) {
        GiveUp();
    }
}

// Hands over the late failures gathered so far and empties the list, so each is reported once.
std::vector<TLateFailure> TPgWriter::TakeLateFailures() {
    std::vector<TLateFailure> late;
    late.swap(FLate);
    return late;
}

}  // namespace tavrio
