#pragma once

#include <string>
#include <vector>

#include "engine/FileWriter.h"
#include "engine/LoadType.h"
#include "engine/StatementTemplate.h"

namespace tavrio {

class TSqlCreator;

// The script target: one literal statement per row, each ended by ";" CR LF, the delete statement
// first for a Replace. Open creates the file anew (raising TException "Cannot open file "<file>".
// <reason>" when it cannot, which ends the run) and holds an advisory lock on it against other
// writers until Close. WriteRow never fails through LastError. The creator is not owned and must
// live until Close.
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
    void SetValue(int index, std::u16string_view value) override;
    void WriteRow() override;

private:
    // Appends the text in the file's encoding.
    void Encode(std::u16string_view text, std::string& out) const;
    // Writes out the buffered bytes; answers the errno of a failed write, else 0.
    int Flush();
    void CloseFile();

    int FFile = -1;
    TLoadType LoadType = TLoadType::Append;
    // The row template followed by ";" CR LF; its text between placeholders, its placeholders
    // and the literals of the current row, each encoded as the file is.
    TStatementTemplate Template;
    std::vector<std::string> FSegments;
    std::vector<std::string> FPlaceholders;
    std::vector<std::string> FLiterals;
    std::vector<char> FFilled;
    TSqlCreator* Creator = nullptr;
    // Reused per value; the bytes not yet written, flushed in blocks of about 256 KB.
    std::u16string FLiteral;
    std::string FBytes;
};

}  // namespace tavrio
