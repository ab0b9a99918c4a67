#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/PgDateFormatParser.h"
#include "engine/PgFieldType.h"

namespace tavrio {

// The date system of a workbook: 1900 (serial 1 is 1900-01-01, and serial 60 stands for
// 1900-02-29, a day that never was, kept by spreadsheets for compatibility) or 1904 (serial 0 is
// 1904-01-01).
enum class TPgDateSystem { Date1900, Date1904 };

// Turns a cell into the text parameter the server takes for a field's PostgreSQL type (UTF-8,
// sent as text so the server does the typing). Null tests are the statement builder's
// (HasValue); these functions are given values only.
//
// - integers (smallint, integer, bigint): an optional sign and digits, with an optional fraction
//   of zeros only ("12.00" gives 12); checked against the type's range.
// - numeric and floating point: the text as written (blanks around it dropped), so every digit
//   it shows arrives; an exponent is allowed, and NaN, Infinity and -Infinity in any case. A
//   number cell goes by its stored value instead (FromNumber), whatever its format shows
//   ("1,000.25", "25%", "$3.00").
// - boolean: TRUE, YES, 1 and -1 give true; FALSE, NO and 0 give false (any letter case).
// - date, timestamp, timestamp with time zone: from the serial value of a date cell, or from the
//   text read with the field's date format ('YYYY-MM-DD' for a date, 'YYYY-MM-DD HH:MM:SS' for a
//   timestamp; a date field drops a time of day). Without a date format only those ISO forms
//   are read, so a day and a month are never swapped by a guess.
// - time: the serial's time of day as HH:MM:SS; a text as written.
// - text and every other type (uuid, json, bytea, ...): the text unchanged.
//
// Failures raise TException naming the field and the value. A text holding a NUL character is
// refused for every type: the server cannot store it.
class TPgValueConversion {
public:
    explicit TPgValueConversion(TPgDateSystem dateSystem = TPgDateSystem::Date1900)
        : FDateSystem(dateSystem) {}

    std::string FromText(std::string_view field, std::string_view fieldType,
                         std::u16string_view text, std::string_view dateFormat = {}) const;
    std::string FromSerial(std::string_view field, std::string_view fieldType, double serial) const;
    // The same with the type's kind known (PgTypeKind(fieldType)), for callers that convert
    // many values of one field.
    std::string FromText(std::string_view field, std::string_view fieldType, TPgTypeKind kind,
                         std::u16string_view text, std::string_view dateFormat) const;
    std::string FromSerial(std::string_view field, std::string_view fieldType, TPgTypeKind kind,
                           double serial) const;
    // A number cell's stored value into a number field, whatever its format shows: numeric with
    // the 15 significant digits a spreadsheet shows (1234567890.12345 digit for digit, 0.1 + 0.2
    // as 0.3); floating point as the shortest text that reads back as the very same double;
    // integers when those 15 digits are a whole number in the type's range. Raises TException
    // naming the field and the value otherwise.
    std::string FromNumber(std::string_view field, TPgTypeKind kind, double value) const;

    // The date and time of a serial value, rounded to the second. Raises TException for a value
    // that is no date of the system (before its first day, 1900-02-29, after 9999-12-31, not a
    // number).
    TPgDateTime SerialToDateTime(double serial) const;

    // An optional sign, digits with at most one ".", at least one digit, then an optional
    // exponent: the number literals the server reads as they are.
    static bool IsNumberText(std::string_view text);
    // The whole number of an integer text ("-007.00" gives "-7"), when it is one and lies in the
    // kind's range; nothing otherwise.
    static std::optional<std::string> IntegerText(std::string_view text, TPgTypeKind kind);
    // "true" or "false" for the texts above; nothing otherwise.
    static std::optional<std::string> BooleanText(std::string_view text);

private:
    TPgDateSystem FDateSystem;
};

}  // namespace tavrio
