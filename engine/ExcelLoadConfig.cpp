#include "engine/ExcelLoadConfig.h"

#include "engine/TextSplit.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/StringFormat.h"

namespace tavrio {

std::int32_t TExcelLoadConfig::LoadTypeNumber(const std::string& loadType) {
    if (loadType == "Append") {
        return 0;
    }
    if (loadType == "Replace") {
        return 1;
    }
    return 2;
}

std::string TExcelLoadConfig::LoadTypeName(std::int32_t number) {
    switch (number) {
        case 0:
            return "Append";
        case 1:
            return "Replace";
        default:
            return "Update";
    }
}

void TExcelLoadConfig::SaveToFile(const std::string& fileName) const {
    TIniFile ini(fileName);
    ini.WriteString(kSection, "DataFile", DataFile);
    ini.WriteString(kSection, "Sheet", Sheet);
    ini.WriteString(kSection, "Header", Header ? "-1" : "0");
    ini.WriteString(kSection, "Schema", Schema);
    ini.WriteString(kSection, "Table", Table);

    std::string columns;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (i > 0) {
            columns += '|';
        }
        columns += Columns[i];
    }
    ini.WriteString(kSection, "Columns", columns);

    std::string fields;
    for (std::size_t i = 0; i < FieldNames.size(); ++i) {
        const std::string& name = FieldNames[i];
        std::string dateFormat = DateFormats.Value(name + "_DATE");
        if (dateFormat.empty()) {
            dateFormat = DateFormats.Value(name + "_TIMESTAMP");
        }
        if (i > 0) {
            fields += '|';
        }
        fields +=
            name + "*" + FieldTypes.Value(name) + "*" + dateFormat + "*" + NullIfs.Value(name);
    }
    ini.WriteString(kSection, "Fields", fields);

    ini.WriteString(kSection, "LoadRowsType", LoadRowsType);
    ini.WriteInteger(kSection, "LoadRows", LoadRows);
    ini.WriteInteger(kSection, "SkipRows", SkipRows);
    const std::int32_t loadType = LoadTypeNumber(LoadType);
    ini.WriteInteger(kSection, "LoadType", loadType);
    if (loadType == 2) {
        ini.WriteString(kSection, "UpdateKey", UpdateKey);
    }
}

void TExcelLoadConfig::LoadFromFile(const std::string& fileName) {
    TMyIniFile ini(fileName);
    DataFile = ini.ReadString(kSection, "DataFile", "");
    Sheet = ini.ReadString(kSection, "Sheet", "");
    Header = ini.ReadBool(kSection, "Header", false);
    Schema = ini.ReadString(kSection, "Schema", "");
    Table = ini.ReadString(kSection, "Table", "");
    LoadRowsType = ini.ReadString(kSection, "LoadRowsType", "");
    LoadRows = ini.ReadInteger(kSection, "LoadRows", 0);
    SkipRows = ini.ReadInteger(kSection, "SkipRows", 0);
    LoadType = LoadTypeName(ini.ReadInteger(kSection, "LoadType", 0));
    UpdateKey = ini.ReadString(kSection, "UpdateKey", "");

    const std::string columns = ini.ReadString(kSection, "Columns", "");
    if (!columns.empty()) {
        SplitText(columns, '|', Columns);
    }

    const std::string fields = ini.ReadString(kSection, "Fields", "");
    if (fields.empty()) {
        return;
    }
    std::vector<std::string> entries;
    SplitText(fields, '|', entries);
    std::vector<std::string> items;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SplitText(entries[i], '*', items);
        if (items.size() < 3) {
            throw TException(
                Format("Session file %s: entry %zu of Fields (%s) has %zu of the 3 or 4 items "
                       "name*type*date format*NULLIF",
                       fileName.c_str(), i + 1, QuotedValue(entries[i]).c_str(), items.size()));
        }
        const std::string& name = items[0];
        FieldNames.push_back(name);
        FieldTypes.SetValue(name, items[1]);
        if (items.size() >= 4) {
            DateFormats.SetValue(name, items[2]);
            NullIfs.SetValue(name, items[3]);
        } else {
            NullIfs.SetValue(name, items[2]);
        }
    }
}

}  // namespace tavrio
