#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/FieldMapping.h"
#include "engine/LoadType.h"
#include "platform/NameValueList.h"

namespace tavrio {

// The settings of one import (an import session): what every window, the unattended runs and
// `tavrio-cli run` hand to the import job, and what a session file (.xlf) holds. The file is an
// INI file with one section "Load"; texts are UTF-8.
class TExcelLoadConfig {
public:
    // The section of session files.
    static constexpr const char* kSection = "Load";

    std::string DataFile;
    // A sheet name; "All" in any letter case for all sheets in turn; empty for the first sheet.
    std::string Sheet;
    // 1-based sheet columns in the order they are imported; empty for every column.
    std::vector<std::int32_t> Columns;
    bool Header = false;
    std::string Schema;
    std::string Table;
    // The field of each column, in the order of Columns. A session may map fewer fields than it
    // has columns: the automatic mapping fills the rest when the session runs.
    std::vector<TMappedField> Fields;
    // Whether LoadRows limits the run ("Part"); all rows otherwise ("All").
    bool LoadPart = false;
    std::int32_t LoadRows = 0;
    std::int32_t SkipRows = 0;
    TLoadType LoadType = TLoadType::Append;
    // Read and written whatever the load type; only an Update run uses it.
    std::string UpdateKey;
    // Only for dialects with load options; none chosen means Copy for a server.
    std::optional<TLoadOption> LoadOption;

    bool AllSheets() const;

    // Writes the keys in this order: DataFile, Sheet, Header ("-1"/"0"), Schema, Table, Columns
    // ("1|2|5"), Fields (name*type*date format*NULLIF, entries joined by "|"), LoadRowsType
    // ("All"/"Part"), LoadRows, SkipRows, LoadType (0 Append, 1 Replace, 2 Update), UpdateKey,
    // and LoadOption ("Copy"/"Insert") only when one is chosen.
    // An existing file is updated in place: other keys and sections stay. Raises TException
    // "Unable to write to <file>"; keys written before the failure stay in the file.
    void SaveToFile(const std::string& fileName) const;

    // Reads the keys, a missing key (or file) taking its default. Raises TException naming the
    // file, the key and its value when a key holds a value no run can use: a LoadType, SkipRows
    // or (for "Part") LoadRows that is not a number, a negative SkipRows or LoadRows, a
    // LoadRowsType other than "All" or "Part", a LoadOption other than "Copy" or "Insert" (any
    // letter case), a Columns entry that is not a column number, or a
    // Fields entry of fewer than the three items name*type*NULLIF (an old layout without the
    // date format; four items name*type*date format*NULLIF are today's). The record must not be
    // used after an error.
    void LoadFromFile(const std::string& fileName);

    // The lists a run's statement builder and targets take, one entry per mapped field.
    std::vector<std::string> FieldNames() const;
    TNameValueList FieldTypes() const;
    TNameValueList NullIfs() const;
};

}  // namespace tavrio
