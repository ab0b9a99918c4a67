/*
 * Reads and writes one import session's settings in the "Load" section of an INI session file, and
 * derives from its Fields the per-field lists a run hands to its statement builder and targets.
 * SaveToFile always writes every key but LoadOption. LoadFromFile reads each key back, checks it
 * and raises a TException naming the file, the key and the value for one that no run can use. A
 * record that loaded without an error holds only column numbers of 1 or more, a SkipRows of 0 or
 * more, and no non-empty field name twice. FieldNames, FieldTypes and NullIfs all walk Fields in
 * order.
 */
#include "engine/ExcelLoadConfig.h"

#include <optional>

#include "engine/PgLegacyTypes.h"
#include "engine/TextSplit.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/IntegerText.h"
#include "platform/NameValueList.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"
#include "platform/TextTrim.h"

namespace tavrio {

namespace {

// The stored words of LoadRowsType; unlike Sheet's "All", these are compared with their letter
// case, so "part" is refused on load.
constexpr const char* kLoadAll = "All";
constexpr const char* kLoadPart = "Part";

// Never returns: each refusal ends the load through the TException, so callers need no value after
// the call.
[[noreturn]] void RefuseValue(const std::string& fileName, const char* key, std::string_view value,
                              const char* expected) {
    throw TException(Format("The session file %s can not run: its %s value %s is not %s.",
                            fileName.c_str(), key, QuotedValue(value).c_str(), expected));
}

// A number key: its default when missing or empty, else the number it must hold.
std::int32_t ReadNumber(TMyIniFile& ini, const std::string& fileName, const char* key,
                        bool mayBeNegative, const char* expected) {
    // For example, "7" gives 7, while "-2" gives -2 only where mayBeNegative is set and is refused
    // otherwise.
    const std::string text = ini.ReadString(TExcelLoadConfig::kSection, key, "");
    if (text.empty()) {
        return 0;
    }
    const std::optional<std::int32_t> value = ParseInteger(text);
    if (!value || (*value < 0 && !mayBeNegative)) {
        RefuseValue(fileName, key, text, expected);
    }
    return *value;
}

}  // namespace

bool TExcelLoadConfig::AllSheets() const {
    // Compared after upper-casing, so "all", "All" and "ALL" each select every sheet; a sheet
    // really named "all" cannot be chosen by its name.
    return UpperCaseAscii(Sheet) == "ALL";
}

std::vector<std::string> TExcelLoadConfig::FieldNames() const {
    std::vector<std::string> names;
    names.reserve(Fields.size());
    for (const TMappedField& field : Fields) {
        names.push_back(field.Field);
    }
    return names;
}

TNameValueList TExcelLoadConfig::FieldTypes() const {
    TNameValueList types;
    for (const TMappedField& field : Fields) {
        types.SetValue(field.Field, field.Type);
    }
    return types;
}

TNameValueList TExcelLoadConfig::NullIfs() const {
    TNameValueList nullIfs;
    for (const TMappedField& field : Fields) {
        // Fields without a NULLIF text get no line at all, so the list may be shorter than Fields
        // and must be looked up by field name, not by position.
        if (!field.NullIf.empty()) {
            nullIfs.SetValue(field.Field, field.NullIf);
        }
    }
    return nullIfs;
}

void TExcelLoadConfig::SaveToFile(const std::string& fileName) const {
    TIniFile ini(fileName);
    ini.WriteString(kSection, "DataFile", DataFile);
    ini.WriteString(kSection, "Sheet", Sheet);
    // LoadFromFile takes any nonzero integer as a header row, so "-1" loads back as true.
    ini.WriteString(kSection, "Header", Header ? "-1" : "0");
    ini.WriteString(kSection, "Schema", Schema);
    ini.WriteString(kSection, "Table", Table);

    std::string columns;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        // The separator goes before every entry but the first, so {1, 2, 5} becomes "1|2|5" and an
        // empty list writes an empty value, which loads back as no columns.
        columns += i > 0 ? "|" : "";
        columns += std::to_string(Columns[i]);
    }
    ini.WriteString(kSection, "Columns", columns);

    std::string fields;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const TMappedField& field = Fields[i];
        fields += i > 0 ? "|" : "";
        // Always four items, even with an empty date format: field "PRICE", type "N", no date
        // format and NULLIF "NULL" give "PRICE*N**NULL".
        fields += field.Field + "*" + field.Type + "*" + field.DateFormat + "*" + field.NullIf;
    }
    ini.WriteString(kSection, "Fields", fields);

    // LoadRows is written even for an "All" run, and an "All" load keeps the stored number, so the
    // count survives a switch back to "Part".
    ini.WriteString(kSection, "LoadRowsType", LoadPart ? kLoadPart : kLoadAll);
    ini.WriteInteger(kSection, "LoadRows", LoadRows);
    ini.WriteInteger(kSection, "SkipRows", SkipRows);
    // LoadTypeNumber gives the number that LoadFromFile turns back through LoadTypeOfNumber.
    ini.WriteInteger(kSection, "LoadType", LoadTypeNumber(LoadType));
    ini.WriteString(kSection, "UpdateKey", UpdateKey);
    // With no option chosen, no key is written; on load, an absent or empty LoadOption resets the
    // optional.
    if (LoadOption) {
        ini.WriteString(kSection, "LoadOption", *LoadOption == TLoadOption::Copy ? "Copy" : "Insert");
    }
}

void TExcelLoadConfig::LoadFromFile(const std::string& fileName) {
    TMyIniFile ini(fileName);
    DataFile = ini.ReadString(kSection, "DataFile", "");
    Sheet = ini.ReadString(kSection, "Sheet", "");
    // Any integer other than 0 means a header row; a word ("true") is refused, not read as 0.
    const std::string header = ini.ReadString(kSection, "Header", "");
    const std::optional<std::int32_t> headerNumber = ParseInteger(header);
    if (!header.empty() && !headerNumber) {
        RefuseValue(fileName, "Header", header, "an integer (0 for no header row, -1 for one)");
    }
    // An empty Header parses to no number, which value_or turns into 0: "-1" and "1" give true,
    // "0" and "" give false.
    Header = headerNumber.value_or(0) != 0;
    Schema = ini.ReadString(kSection, "Schema", "");
    Table = ini.ReadString(kSection, "Table", "");
    UpdateKey = ini.ReadString(kSection, "UpdateKey", "");

    // Negative numbers pass this check; which numbers name a load type is left to
    // LoadTypeOfNumber.
    LoadType = LoadTypeOfNumber(ReadNumber(ini, fileName, "LoadType", true,
                                           "a load type number (0 Append, 1 Replace, 2 Update)"));
    SkipRows = ReadNumber(ini, fileName, "SkipRows", false, "a number of rows (0 or more)");
    const std::string loadRowsType = ini.ReadString(kSection, "LoadRowsType", "");
    // An empty value passes like "All": LoadPart is true only for the exact word "Part".
    if (loadRowsType != kLoadAll && loadRowsType != kLoadPart && !loadRowsType.empty()) {
        RefuseValue(fileName, "LoadRowsType", loadRowsType, "\"All\" or \"Part\"");
    }
    LoadPart = loadRowsType == kLoadPart;
    // Lower-cased before the check so "COPY" and "Copy" both load; the key is read again for the
    // message so that it shows the value as stored.
    const std::string loadOption = LowerCaseAscii(ini.ReadString(kSection, "LoadOption", ""));
    if (loadOption.empty()) {
        LoadOption.reset();
    } else if (loadOption == "copy" || loadOption == "insert") {
        LoadOption = loadOption == "copy" ? TLoadOption::Copy : TLoadOption::Insert;
    } else {
        RefuseValue(fileName, "LoadOption", ini.ReadString(kSection, "LoadOption", ""),
                    "\"Copy\" or \"Insert\"");
    }
    // Only a "Part" run reads the count; for "All" whatever is stored is kept as it is.
    LoadRows = LoadPart
                   ? ReadNumber(ini, fileName, "LoadRows", false, "a number of rows (0 or more)")
                   : ini.ReadInteger(kSection, "LoadRows", 0);

    // Cleared before parsing so a record loaded twice keeps none of the previous file's entries.
    Columns.clear();
    const std::string columns = ini.ReadString(kSection, "Columns", "");
    if (!columns.empty()) {
        std::vector<std::string> entries;
        SplitText(columns, '|', entries);
        for (const std::string& entry : entries) {
            const std::optional<std::int32_t> column = ParseInteger(entry);
            // Example: "1|3|0" adds 1 and 3, then refuses "0", with Columns already holding {1, 3}
            // when the exception leaves.
            if (!column || *column < 1) {
                RefuseValue(fileName, "Columns", entry, "a column number (1 or more)");
            }
            Columns.push_back(*column);
        }
    }

    Fields.clear();
    const std::string fields = ini.ReadString(kSection, "Fields", "");
    // Fields is the last key read, so returning here skips nothing and leaves Fields empty.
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
        // Only a type made wholly of digits and signs, such as "23", counts as a type code and
        // must be known; a type given as a word is taken unchecked. Blanks are trimmed only for
        // this test, and the stored Type keeps them.
        const std::string_view type = Trimmed(items[1]);
        const bool number =
            !type.empty() && type.find_first_not_of("+-0123456789") == std::string_view::npos;
        if (number && !IsKnownTypeCode(type)) {
            throw TException(Format("The session file %s can not run: its Fields value gives the "
                                    "field %s the type code %s, which is no known type.",
                                    fileName.c_str(), QuotedValue(items[0]).c_str(),
                                    QuotedValue(items[1]).c_str()));
        }
        // Names compare in any ASCII letter case against the entries already taken, so "Price"
        // after "PRICE" is refused; empty names, which leave a column unmapped, may repeat. The
        // message gives both 1-based positions.
        if (!items[0].empty()) {
            for (std::size_t j = 0; j < Fields.size(); ++j) {
                if (SameTextAscii(Fields[j].Field, items[0])) {
                    throw TException(Format(
                        "The session file %s can not run: its Fields value names the field %s "
                        "twice (entries %zu and %zu).",
                        fileName.c_str(), QuotedValue(items[0]).c_str(), j + 1, i + 1));
                }
            }
        }
        TMappedField field;
        field.Field = items[0];
        field.Type = items[1];
        // A three-item entry is the layout without a date format, so its third item is the NULLIF:
        // "A*N*NULL" gives NULLIF "NULL", and "A*D*YYYY-MM-DD*NULL" gives a date format and a
        // NULLIF. Items past the fourth are ignored.
        if (items.size() >= 4) {
            field.DateFormat = items[2];
            field.NullIf = items[3];
        } else {
            field.NullIf = items[2];
        }
        Fields.push_back(std::move(field));
    }
}

}  // namespace tavrio
