/*
 * Makes the first mapping of selected sheet columns onto a table's fields, and proposes the
 * columns of a new table from a sheet's first-row texts. Both only fill plain lists; the caller
 * decides when to run them.
 */
#include "engine/FieldMapping.h"

#include "platform/TextTrim.h"

namespace tavrio {

TMappingKind AutoMapFields(const std::vector<std::string>& columnNames,
                           const TNameValueList& tableFieldTypes, bool header,
                           std::vector<TMappedField>& rows) {
    const std::size_t fields = tableFieldTypes.Count();
    // Equal counts win even with a header: three rows and fields A, B, C map to A, B, C whatever
    // the column names say.
    if (fields == rows.size()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i] = {tableFieldTypes.Name(i), tableFieldTypes.ValueAt(i), {}, "NULL"};
        }
        return TMappingKind::ByPosition;
    }
    if (!header || rows.empty() || fields == 0) {
        return TMappingKind::None;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Cleared first so a row whose name matches no field ends up unmapped rather than keeping
        // an older field.
        rows[i] = {};
        if (i >= columnNames.size()) {
            continue;
        }
        const std::string name = UpperCaseAscii(Trimmed(columnNames[i]));
        if (!name.empty() && tableFieldTypes.Contains(name)) {
            rows[i] = {name, tableFieldTypes.Value(name), {}, "NULL"};
        }
    }
    return TMappingKind::ByName;
}

TNameValueList ProposeTableColumns(const std::vector<std::string>& sheetColumnNames, bool header,
                                   const std::string& defaultType) {
    TNameValueList columns;
    for (std::size_t i = 0; i < sheetColumnNames.size(); ++i) {
        const std::string& name = sheetColumnNames[i];
        // Numbered from 1 by sheet position, so the third column without a name gives "Field_3".
        const std::string proposed =
            header && !name.empty() ? name : "Field_" + std::to_string(i + 1);
        if (!columns.Contains(proposed)) {
            columns.SetValue(proposed, defaultType);
        }
    }
    return columns;
}

}  // namespace tavrio
