#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// An import target as the run loop drives it: Open, then per row SetValue for each field and
// WriteRow, then Close. Open and WriteRow never raise for a failure of the target: they leave a
// text in LastError that the loop reads after every call (empty means success). The base class
// does nothing in all four operations, so it discards every row.
class TDataWriter {
public:
    virtual ~TDataWriter() = default;

    const std::string& GetLastError() const { return LastError; }

    // Prepares a run (for "Replace", empties the table or writes the statement that does so).
    virtual void Open() {}
    virtual void Close() {}
    // The value of field `index` (0-based, parallel to the loader's columns) for the current
    // row. The view is only valid during the call.
    virtual void SetValue(int index, std::u16string_view value) {
        (void)index;
        (void)value;
    }
    // Writes or executes the current row; clears LastError on success.
    virtual void WriteRow() {}

protected:
    std::string LastError;
};

}  // namespace tavrio
