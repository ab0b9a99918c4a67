#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/DateFormatParser.h"

namespace tavrio {

// A calendar date with an optional time of day, as read from a cell.
struct TPgDateTime {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    bool HasTime = false;

    // "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" when withTime (00:00:00 for a date without time).
    std::string IsoText(bool withTime) const;
    bool operator==(const TPgDateTime&) const = default;
};

// The date formats of the PostgreSQL dialect, written with the server's template patterns:
// YYYY (four digits), MM (month), DD (day), MON (JAN to DEC, any letter case), HH24 (0 to 23),
// MI and SS. Every other character of a format must stand in the text as it is. A field
// directly before or after another field ("YYYYMMDD") takes exactly two digits, otherwise one or
// two.
// A date that does not exist (31.02.2024) is refused, never moved to another day.
//
// Ambiguous numeric dates: with dots or dashes the day comes first (DD.MM.YYYY, DD-MM-YYYY);
// with slashes GuessFormat proposes MM/DD/YYYY unless the first number cannot be a month (over
// 12), then DD/MM/YYYY. The guess is only a proposal for the Date Format column: every value of
// a column is read with the one format chosen there, never guessed row by row.
class TPgDateFormatParser : public TDateFormatParser {
public:
    TPgDateFormatParser();

    // The first of CommonFormats that reads the sample (blanks around it ignored); empty when
    // none does.
    std::string GuessFormat(std::string_view sample) override;
    void FillFormats(std::vector<std::string>& formats) override;
    // KeySuffix of the type.
    std::string GetKeySuffix(std::string_view fieldType) override;

    // The formats offered, in the order GuessFormat tries them.
    static const std::vector<std::string>& CommonFormats();
    // ":" + the type name with the blanks around it dropped. Type names hold no ":", so
    // field + suffix keys of different fields never meet, whatever the field names hold.
    static std::string KeySuffix(std::string_view fieldType);

    // Reads `text` (blanks around it ignored) with `format`. Raises TException naming the value
    // and the format when the text does not match or the date or time does not exist, and when
    // the format lacks a year, a month or a day.
    static TPgDateTime Parse(std::string_view text, std::string_view format);
    // Parse, then IsoText with the time when the format has one.
    static std::string ToIso(std::string_view text, std::string_view format);
};

// Days in a month of the proleptic Gregorian calendar; 0 for a month outside 1 to 12.
int PgDaysInMonth(int year, int month);

}  // namespace tavrio
