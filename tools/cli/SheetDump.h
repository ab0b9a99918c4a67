#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/ExcelReader.h"
#include "tools/cli/DumpOptions.h"

namespace tavrio::cli {

// Where a dump goes. Text arrives in pieces of whole records.
class TDumpSink {
public:
    virtual ~TDumpSink() = default;
    virtual void Write(std::string_view text) = 0;
    // A cell that could not be read; its field is written empty and the dump goes on.
    virtual void CellFailed(const std::string& message) = 0;
};

// Dumps the chosen sheets of an open reader (the options' file name is used only in messages):
// for each sheet the line "# sheet: NAME (R rows, C columns)" (with AllSheets or SheetLine),
// then every row the reader's
// cursor visits, each column's GetValue in order. Changes the reader's sheet, header flag and
// mode. Raises TException when the named sheet does not exist or a sheet cannot be selected.
// Returns the number of cells that could not be read.
std::int64_t DumpSheets(TExcelReader& reader, const TDumpOptions& options, TDumpSink& sink);

// The 0-based index of the sheet called `name`: the exact name, else, for names the provider
// gives with a trailing "$", the name followed by "$". Raises TException naming the sheets.
std::int32_t FindSheet(const TExcelReader& reader, const std::string& name,
                       const std::string& fileName);

}  // namespace tavrio::cli
