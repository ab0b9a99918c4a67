#pragma once

#include <string>
#include <vector>

#include "engine/FileWriter.h"
#include "engine/LoadType.h"
#include "engine/StatementTemplate.h"

namespace tavrio {

class TSqlCreator;

// The script target: one literal statement per row, each ended by ";" CR LF, after the dialect's
// script preamble and, for a Replace, the delete statement; Close ends it with the dialect's
// script end, which a stopped run (Abort) leaves out. Open creates the file anew (raising
// TException "Cannot open file "<file>". <reason>" when it cannot, which ends the run) and holds
// an advisory lock on it against other writers until Close. A value the statement builder refuses
// (a text that is no date of a date field, a NUL character) fails its row: WriteRow writes nothing
// for it and leaves the builder's message (naming field and value) in LastError, as the database
// targets do. The creator is not owned and must live until Close.
class TSqlWriter : public TFileWriter {
public:
    TSqlWriter();
    ~TSqlWriter() override;
    TSqlWriter(const TSqlWriter&) = delete;
    TSqlWriter& operator=(const TSqlWriter&) = delete;

    void SetLoadType(TLoadType loadType) { LoadType = loadType; }
    void SetCreator(TSqlCreator* creator) { Creator = creator; }

    void Open() override;
    void Close() override;
    void Abort() override;
    // SetValue, SetDateSerial and SetNumber raise TException for a field the script does not
    // have, and SetDateSerial and SetNumber also for one that does not want them.
    void SetValue(int index, std::u16string_view value) override;
    // What the statement builder answered at Open.
    bool WantsDateSerial(int index) const override;
    void SetDateSerial(int index, double serial) override;
    bool WantsNumber(int index) const override;
    void SetNumber(int index, double value) override;
    void WriteRow() override;

private:
    // The position of field `index` among the literals; raises TException when there is none.
    std::size_t LiteralAt(int index) const;
    // Encodes FLiteral as the literal of field `at` for the current row.
    void KeepLiteral(std::size_t at);
    // Clears LastError and runs append() to put the field's literal into FLiteral; keeps the
    // literal, or the first refusal (TException) of the row for WriteRow.
    template <class TAppend>
    void SetLiteral(int index, TAppend&& append);
    // Appends the text in the file's encoding.
    void Encode(std::u16string_view text, std::string& out) const;
    // Writes out the buffered bytes; answers the errno of a failed write, else 0.
    int Flush();
    void CloseFile();
    // Writes out the rest and closes the file; LastError on a failure.
    void Finish();

    int FFile = -1;
    TLoadType LoadType = TLoadType::Append;
    // The row template followed by ";" CR LF; its text between placeholders, its placeholders
    // and the literals of the current row, each encoded as the file is.
    TStatementTemplate Template;
    std::vector<std::string> FSegments;
    std::vector<std::string> FPlaceholders;
    std::vector<std::string> FLiterals;
    std::vector<char> FFilled;
    std::vector<char> FDateSerial;
    std::vector<char> FNumber;
    // The first value the builder refused this row; empty when none was.
    std::string FRowError;
    TSqlCreator* Creator = nullptr;
    // Reused per value; the bytes not yet written, flushed in blocks of about 256 KB.
    std::u16string FLiteral;
    std::string FBytes;
};

}  // namespace tavrio
