#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/NameValueList.h"

namespace tavrio {

// The settings of one import (an import session) and its session file (.xlf): an INI file with
// one section "Load". Texts are UTF-8.
class TExcelLoadConfig {
public:
    // The section of session files.
    static constexpr const char* kSection = "Load";

    std::string DataFile;
    // A sheet name, or "All" for all sheets in turn.
    std::string Sheet;
    // 1-based sheet column numbers as decimal text, in the order they are imported.
    std::vector<std::string> Columns;
    bool Header = false;
    std::string Schema;
    std::string Table;
    // One target field name per entry of Columns.
    std::vector<std::string> FieldNames;
    // Field name to data type code ("3", "130", "7", ...).
    TNameValueList FieldTypes;
    // Field name (plus the dialect's key suffix) to a date format.
    TNameValueList DateFormats;
    // Field name to the cell text that stands for NULL.
    TNameValueList NullIfs;
    // "All" or "Part".
    std::string LoadRowsType;
    std::int32_t LoadRows = 0;
    // "Append", "Replace" or "Update".
    std::string LoadType;
    std::string UpdateKey;
    std::int32_t SkipRows = 0;

    // Writes every key into the file's "Load" section, updating an existing file in place
    // (keys of earlier saves that this one does not write, such as UpdateKey, stay). Raises
    // TException "Unable to write to <file>"; keys written before the failure stay in the file.
    void SaveToFile(const std::string& fileName) const;

    // Reads the keys, taking a missing key (or file) as its default. Raises TException when an
    // entry of Fields has fewer than three items; the record must not be used then.
    void LoadFromFile(const std::string& fileName);

    // The number a load type is stored as: "Append" 0, "Replace" 1, any other text 2.
    static std::int32_t LoadTypeNumber(const std::string& loadType);
    // The load type of a stored number: 0 "Append", 1 "Replace", any other "Update".
    static std::string LoadTypeName(std::int32_t number);
};

}  // namespace tavrio
