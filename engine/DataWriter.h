#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// A row that WriteRow reported written but the target refused later, when the batch that held
// it ended. RowNumber counts the run's WriteRow calls, 1 for the first; Message says why, as
// LastError would have.
struct TLateFailure {
    std::int64_t RowNumber = 0;
    std::string Message;
};

// An import target as the run loop drives it: Open, then per row SetValue for each field and
// WriteRow, then Close. Open and WriteRow never raise for a failure of the target: they leave a
// text in LastError that the loop reads after every call (empty means success). The base class
// does nothing in all four operations, so it discards every row.
class TDataWriter {
public:
    virtual ~TDataWriter() = default;

    const std::string& GetLastError() const { return LastError; }
    // After a failed WriteRow: whether the failure ends the run, because the target itself
    // failed (a full disk, an I/O error, a lock another program holds) rather than the row's
    // values. The loader stops at once then.
    bool GetEndsRun() const { return EndsRun; }
    // After a WriteRow that succeeded: a failure of the target that ends the run although the
    // row itself was taken (the connection lost after a commit whose outcome the target found
    // out). Empty otherwise. The loader stops at once, as for a failed row that ends the run.
    const std::string& GetRunFault() const { return RunFault; }
    // Where the target says what it is waiting for (a table another session locks, a server
    // that is asked whether a commit was kept), so that the log does not stay silent meanwhile.
    void SetNoticeSink(std::function<void(std::string_view)> sink) { NoticeSink = std::move(sink); }

    // Prepares a run (for a Replace, empties the table or writes the statement that does so).
    virtual void Open() {}
    virtual void Close() {}
    // The value of field `index` (0-based, parallel to the loader's columns) for the current
    // row. The view is only valid during the call.
    virtual void SetValue(int index, std::u16string_view value) {
        (void)index;
        (void)value;
    }
    // Whether field `index` takes a date cell's serial value rather than its display text (a
    // date or time field of a target that converts dates itself). Asked after Open.
    virtual bool WantsDateSerial(int index) const {
        (void)index;
        return false;
    }
    // In place of SetValue for a date cell of a field that WantsDateSerial: its serial value in
    // the 1900 date system. Sets LastError like SetValue.
    virtual void SetDateSerial(int index, double serial) {
        (void)index;
        (void)serial;
    }
    // Whether field `index` takes a number cell's stored value rather than its display text (a
    // number field of a target that converts numbers itself, so "1,000.25" or "25%" arrive as
    // the numbers they show). Asked after Open; a date cell of a field that also WantsDateSerial
    // goes as its serial.
    virtual bool WantsNumber(int index) const {
        (void)index;
        return false;
    }
    // In place of SetValue for a number cell of a field that WantsNumber. Sets LastError like
    // SetValue.
    virtual void SetNumber(int index, double value) {
        (void)index;
        (void)value;
    }
    // Writes or executes the current row; clears LastError on success.
    virtual void WriteRow() {}
    // Ends a run that did not complete (stopped, or ended by a failure) in place of Close:
    // what was written stays, unless the target's load type keeps nothing of an incomplete run
    // (see the database target's Replace). Sets LastError like Close.
    virtual void Abort() { Close(); }

    // Rows this run's WriteRow reported written that are not in the target for good yet: a
    // failure of the target (or Abort) would still undo them. 0 for targets that keep every row
    // at once.
    virtual std::int64_t PendingRows() const { return 0; }
    // Rows WriteRow reported written that a failure of the target or Abort undid, or may have
    // undone (see UncertainRows).
    virtual std::int64_t LostRows() const { return 0; }
    // Of LostRows, the newest ones whose commit may have been kept after all: the target lost
    // its answer and could not find out. Neither counted as written nor as failed.
    virtual std::int64_t UncertainRows() const { return 0; }
    // The rows refused after WriteRow reported them written (see TLateFailure), since the last
    // call, oldest first; asked after every WriteRow and after Close or Abort. Targets that
    // write every row at once have none.
    virtual std::vector<TLateFailure> TakeLateFailures() { return {}; }
    // What an incomplete run left in the target when that is not simply the rows kept (the
    // database target's Replace: the table's old rows); empty otherwise.
    virtual std::string AbortNote() const { return {}; }

protected:
    void Notice(std::string_view text) const {
        if (NoticeSink) {
            NoticeSink(text);
        }
    }

    std::string LastError;
    bool EndsRun = false;
    std::string RunFault;
    std::function<void(std::string_view)> NoticeSink;
};

}  // namespace tavrio
