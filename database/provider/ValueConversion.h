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

// A parameter's value given as a cell's number rather than as a text: its stored value, or, when
// DateSerial, a date cell's serial (1900 date system).
struct TParameterNumber {
    double Value = 0;
    bool DateSerial = false;
};

// Converts a number cell's stored value to what a column of a number type stores, exactly:
// Byte, Short, Long, Counter and BigInt take whole numbers within their range, Single and Double
// the double itself, Currency and Decimal the shortest decimal text that reads back as the double,
// rounded to their scale. Raises TException naming `fieldName` and the value (in that shortest
// text) when it is not finite, not whole for an integer type, or does not fit; also for the types
// that take no number (which IsNumberType answers false for).
TStoredValue ConvertNumber(double value, const TColumnType& type, std::string_view fieldName);
// Whether a column of the type takes a number cell's stored value (ConvertNumber) rather than its
// display text.
bool IsNumberType(const TColumnType& type);

// Converts a date cell's serial value (1900 date system: serial 1 is 1900-01-01, 60 the
// 1900-02-29 that never was, 61 1900-03-01; a serial below 1 is a time of day alone) to what a
// DateTime column stores, "YYYY-MM-DD HH:MM:SS". Raises TException naming `fieldName` for a
// serial outside 0 to 9999-12-31, for serial 60, and for a column that is not DateTime.
TStoredValue ConvertDateSerial(double serial, const TColumnType& type, std::string_view fieldName);

// The shortest text that reads back as the same double (C locale: "." and an exponent).
std::string ShortestNumberText(double value);

// Reads a stored date text "YYYY-MM-DD[ HH:MM:SS]" as days since 30 December 1899; false when it
// is not one.
bool ParseStoredDate(std::string_view text, double& days);
// The stored text of a date (days since 30 December 1899), "YYYY-MM-DD HH:MM:SS".
std::string FormatStoredDate(double days);

}  // namespace tavrio
