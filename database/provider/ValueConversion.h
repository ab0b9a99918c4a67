#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "database/provider/ColumnType.h"
#include "platform/RegionalSettings.h"

namespace tavrio {

// A value ready to be stored: null, an integer, a number, or a text (UTF-8).
struct TStoredNull {
    bool operator==(const TStoredNull&) const = default;
};
using TStoredValue = std::variant<TStoredNull, std::int64_t, double, std::string>;

// Converts a text to what a column of the given type stores, with the regional settings.
//
// Numbers: blanks around, a sign (or parentheses for a negative), the currency symbol, the
// decimal and thousands separators, an exponent and a trailing % (divided by 100). Fractions
// bound for integer types round half to even; Currency keeps 4 decimals, Decimal its scale.
// Dates: the short date format or yyyy-mm-dd, each with an optional time, or a time alone,
// stored as "YYYY-MM-DD HH:MM:SS". Yes/No: Yes/No, True/False, On/Off, -1/0/1 (and any other
// number: non-zero is true). Text: at most the column's size in characters.
//
// Raises TException naming `fieldName` and the value when the text does not convert or does not
// fit. An empty text is an empty text for text columns and null for every other type.
TStoredValue ConvertText(std::u16string_view text, const TColumnType& type,
                         const TRegionalSettings& settings, std::string_view fieldName);

// For the text types (Text, Memo, Any): the UTF-8 form of `text` into `out`, replacing what it
// held and keeping its room, after the same check as ConvertText. False, with `out` unchanged,
// for every other type.
bool ConvertTextInto(std::u16string_view text, const TColumnType& type,
                     std::string_view fieldName, std::string& out);

// Reads a stored date text "YYYY-MM-DD[ HH:MM:SS]" as days since 30 December 1899; false when it
// is not one.
bool ParseStoredDate(std::string_view text, double& days);
// The stored text of a date (days since 30 December 1899), "YYYY-MM-DD HH:MM:SS".
std::string FormatStoredDate(double days);

}  // namespace tavrio
