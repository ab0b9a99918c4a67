#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/LoadType.h"

namespace tavrio {

class TExcelLoadConfig;

// The parts of a session a check covers. The import form checks them all before a run; the
// wizard checks each page's part when the page is left; an unattended run checks what its
// workbook does not decide.
enum TSessionPart : unsigned {
    spSource = 1,      // the workbook
    spMapping = 2,     // the table and the field of every column
    spRunOptions = 4,  // the update key of an Update
    spAllParts = spSource | spMapping | spRunOptions,
};

// Why a session can not run, and the setting to point the user at.
struct TSessionProblem {
    enum class TPlace { DataFile, Table, UpdateKey, Field };
    TPlace Place = TPlace::DataFile;
    // For TPlace::Field: the 0-based entry of Fields.
    int FieldIndex = 0;
    std::string Message;
};

// The first problem of the parts checked, in this order: "select data file" (no workbook),
// "Can not open file <name>" (not a file), "select table name", "select update key" (an Update
// without a key), "please config field #N" (the first column N without a field).
std::optional<TSessionProblem> ValidateSession(const TExcelLoadConfig& session,
                                               unsigned parts = spAllParts);

// Raises TException when an Update names an update key that is not one of its fields: its
// statement would have no where part and change every row of the table.
void CheckUpdateKey(const std::string& table, const std::vector<std::string>& fields,
                    TLoadType loadType, const std::string& updateKey);

}  // namespace tavrio
