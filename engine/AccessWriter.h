#pragma once

#include <string>
#include <vector>

#include "database/provider/Command.h"
#include "engine/DBWriter.h"

namespace tavrio {

class TConnection;

// The database target: prepares the builder's row statement once and executes it for every row
// with the row's values bound as parameters (null, or the text trimmed of blanks and control
// characters, which the provider converts to the field's type). A number cell goes to a field of
// a number type as the number it stores, and a date cell to a Date/Time field as its serial
// (WantsNumber, WantsDateSerial), so what the cell shows (rounded, scaled, as a fraction, in a
// date format the provider does not read) never decides what is stored.
//
// Commits: to append and to update, the row statements run batched, so the connection groups
// them into transactions that it commits at least every 100 ms and before anything else uses it;
// Close and Abort commit what is left (so does the destructor, when a run ended without either).
// A Replace runs as one transaction: the delete of the old rows and every new row commit together
// at Close, and Abort, a failure of the database or the end of the program before Close leave
// the table with the rows it had. A row that fails undoes only itself.
// A check (SetCheckOnly) holds the whole run in one transaction the same way, and Close and
// Abort roll it back.
//
// A failure of the database itself (TDatabaseFault: a full disk, an I/O error, another
// program's lock) ends the run: WriteRow sets GetEndsRun, keeps what can still be committed and
// counts the rows the database undid in LostRows.
//
// The row statement is prepared before the table is emptied, so a statement that cannot run
// leaves the table as it was.
//
// Open and WriteRow never raise for a database failure: LastError then holds the statement
// (each line followed by CR LF), an empty line and the provider's message. SetValue clears it
// (a failed row's text is not the next row's) and raises TException for a field the statement
// has no parameter for.
class TAccessWriter : public TDBWriter {
public:
    TAccessWriter();
    ~TAccessWriter() override;
    TAccessWriter(const TAccessWriter&) = delete;
    TAccessWriter& operator=(const TAccessWriter&) = delete;

    // The connection must outlive the writer.
    void SetConnection(TConnection* connection);
    TCommand& Command() { return FCommand; }

    void Open() override;
    void Close() override;
    void SetValue(int index, std::u16string_view value) override;
    // From the types of the table's columns, as the prepared statement found them at Open.
    bool WantsDateSerial(int index) const override;
    void SetDateSerial(int index, double serial) override;
    bool WantsNumber(int index) const override;
    void SetNumber(int index, double value) override;
    void WriteRow() override;
    void Abort() override;
    std::int64_t PendingRows() const override { return FPending; }
    std::int64_t LostRows() const override { return FLost; }

    // A statement text as its lines, each followed by CR LF.
    static std::string TextAsLines(std::string_view text);

private:
    void SetFailure(const TCommand& command, const std::exception& error);
    bool IsReplace() const;
    // Settles the rows written since the last look: committed, or undone with their batch.
    void SettlePending();
    // After a failure of the database: commits what the open batch still holds, or gives it up.
    void KeepWhatRemains();
    void CommitPending();
    // The command's parameter of field `index`; raises TException when there is none.
    int ParameterOf(int index) const;

    TCommand FCommand;
    // The delete of a Replace, run inside the run's transaction.
    TCommand FDeleteCommand;
    // Rows written and not yet seen committed, all in the batch numbered FPendingBatch.
    std::int64_t FPending = 0;
    std::uint64_t FPendingBatch = 0;
    std::int64_t FLost = 0;
    // A Replace whose transaction is open (held on the connection).
    bool FHolding = false;
    // Per field: the command's parameter index, -1 when it has none, filled at Open.
    std::vector<int> FParameterOf;
    // Per field: whether its column takes a date cell's serial, a number cell's value.
    std::vector<char> FDateSerial;
    std::vector<char> FNumber;
    bool FPrepared = false;
};

}  // namespace tavrio
