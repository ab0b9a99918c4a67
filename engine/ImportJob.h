#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/NameValueList.h"

namespace tavrio {

class TConfig;
class TDataLoader;
class TExcelReader;
class TLogView;
class TProgressMonitor;

// Where a run writes: the database, or a SQL script file.
enum class TImportTarget { Database, Script };

// The settings of one import run, as the import form or a command line gathers them. Texts are
// UTF-8.
struct TImportSettings {
    std::string Table;
    // Target field names, parallel to Columns.
    std::vector<std::string> Fields;
    // Field name to data type code ("3", "130", ...).
    TNameValueList FieldTypes;
    TNameValueList DateFormats;
    // Field name to the cell text that stands for NULL; fields without one have no line.
    TNameValueList NullIfs;
    // "Append", "Replace" or "Update".
    std::string LoadType = "Append";
    std::string UpdateKey;
    std::int32_t SkipRows = 0;
    // 0 for all rows.
    std::int32_t LoadRows = 0;
    // 1-based sheet columns as decimal text.
    std::vector<std::string> Columns;
    bool Header = false;
    bool AllSheets = false;
    // Empty for no log file.
    std::string LogFile;
    TImportTarget Target = TImportTarget::Database;
    // The script file and its encoding, for the script target.
    std::string ScriptFile;
    bool Unicode = false;
};

// Raises TException when an "Update" run (any letter case) names an update key that is not one
// of its fields: its statement would have no where part and change every row of the table.
void CheckUpdateKey(const std::string& table, const std::vector<std::string>& fields,
                    const std::string& loadType, const std::string& updateKey);

// One import run assembled from settings: the dialect's statement builder, both targets, and the
// loader wired to the row source, the monitor and the log view.
//
// The config, loader, monitor and log view belong to the caller (the form that owns them) and
// must outlive the call; the builder, the targets and the job's copies of the field lists are
// made for the run and released when PerformImport returns, also when it raises.
class TImportJob {
public:
    TImportJob(TConfig& config, TDataLoader& loader, TProgressMonitor& monitor, TLogView* logView);

    // Runs the import from `reader` (open, its sheet selected) into the settings' target.
    // Returns false without doing anything when the data operator refuses the import.
    //
    // The log reads "Start Load", the row messages, "End Load" for the database; "Save to
    // <file>", the row messages and "<file> saved, <n> bytes" for a script. An update key that
    // is not a mapped field is refused before anything is made (TException); errors raised by
    // the run travel on after the job's objects are released, and skip the end line.
    bool PerformImport(const TImportSettings& settings, TExcelReader& reader);

private:
    TConfig& FConfig;
    TDataLoader& FLoader;
    TProgressMonitor& FMonitor;
    TLogView* FLogView;
};

}  // namespace tavrio
