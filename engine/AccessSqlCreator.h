#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/SqlCreator.h"

namespace tavrio {

// The statement builder of the Access dialect.
//
// Null test and literals: a cell text equal to the field's NULLIF value or to NULL (a to z in
// either letter case) is null. Otherwise numeric and boolean type codes ("2", "3", "4", "5", "6",
// "11", "14", "16" to "21", "131") take the text unquoted ("null" when it is empty); every other
// code takes it in single quotes with "'&" made "&" and "'" doubled.
//
// A number cell of a numeric code other than boolean ("11") is written as its stored number in
// the shortest text that reads back as the same double; the integer codes ("2", "3", "16" to
// "21") take only whole numbers within their range. A date cell of a date or time code ("7",
// "133", "134", "135") is written as 'YYYY-MM-DD HH:MM:SS', which the database reads whatever
// its regional settings.
class TAccessSqlCreator : public TSqlCreator {
public:
    std::u16string FillValue(std::u16string_view statement, int index,
                             std::u16string_view value) override;
    // "delete from [T]".
    std::string GetDeleteSql() override;
    // BuildUpdateSql when the load type is "update" in any letter case, else BuildInsertSql.
    std::string GetRowSql() override;
    // The field name with every blank made "_".
    std::string GetParamName(int index) override;
    bool HasValue(int index, std::u16string_view value) override;
    void AppendValueLiteral(std::u16string& out, int index, std::u16string_view value) override;
    bool WantsDateSerial(int index) override;
    void AppendDateSerialLiteral(std::u16string& out, int index, double serial) override;
    bool WantsNumber(int index) override;
    void AppendNumberLiteral(std::u16string& out, int index, double value) override;

    // The literal of a text for a type code: unquoted for numeric codes, else quoted as it is.
    std::u16string QuoteValue(std::string_view typeCode, std::u16string_view value);

    static bool IsNumericTypeCode(std::string_view typeCode);

protected:
    void SettingsChanged() override { FFieldInfo.clear(); }

private:
    // What the per-row operations need of each field, read once from the lists.
    struct TFieldInfo {
        bool Numeric = false;
        bool Text = false;
        bool Date = false;
        std::string Code;
        bool HasNullIf = false;
        std::u16string NullIf;  // upper-cased a to z
    };
    const TFieldInfo& Info(int index);
    bool IsNullText(const TFieldInfo& info, std::u16string_view value) const;

    std::vector<TFieldInfo> FFieldInfo;
};

}  // namespace tavrio
