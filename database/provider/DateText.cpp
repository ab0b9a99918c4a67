/*
 * Turns dates typed by users into the stored text "YYYY-MM-DD HH:MM:SS", and converts that stored
 * text to and from a day count from 1899-12-30 with the time as a fraction. TDateScanner is a
 * cursor over the text that the readers advance. ReadIsoDate and ReadShortDate rewind to their
 * start on failure, so ParseDateText can try the ISO form, then the regional short date, then a
 * bare time on the same input. TDateParts defaults to 1899-12-30 at midnight, the date a time
 * alone receives. Day arithmetic goes through DaysFromCivil and its inverse CivilFromDays.
 */
#include "database/provider/DateText.h"

#include <cmath>

#include "database/provider/AsciiText.h"
#include "database/provider/ValueConversion.h"
#include "platform/TextTrim.h"

namespace tavrio {
namespace {

using ascii::IsDigit;
using ascii::StartsWithText;

bool IsLeap(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1 to 12, since the table is indexed by month - 1; callers check the range first.
int DaysInMonth(long year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 (proleptic Gregorian), after H. Hinnant's civil calendar algorithms.
long DaysFromCivil(long y, int m, int d) {
    // Counts from a year that starts in March, so February is last and its leap day needs no
    // special case; era splits years into 400-year cycles of 146097 days. For 1970-01-01: y
    // becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, long& y, int& m, int& d) {
    // Adds back the offset DaysFromCivil subtracts, finds the era and the year in it, then the
    // March-based month mp (0 is March), and finally moves January and February into the following
    // civil year.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
}

// 1899-12-30 as days from 1970-01-01.
constexpr long DayZero = -25569;

// Seconds is counted within the day; after rounding up a fraction it can reach 86400, which
// ParseDateText carries into the next day.
struct TDateParts {
    long Year = 1899;
    int Month = 12;
    int Day = 30;
    long Seconds = 0;  // of the day, rounded
    bool HasDate = false;
    bool HasTime = false;
};


class TDateScanner {
public:
    explicit TDateScanner(std::string_view text) : FText(text) {}

    void SkipBlanks() {
        while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= 0x20) {
            ++FPos;
        }
    }
    bool AtEnd() const { return FPos >= FText.size(); }
    // Reads at most maxLength digits and stops even if more follow, so "12345" with maxLength 4
    // gives 1234 and leaves the 5; false when no digit was read.
    bool Number(long& value, int& length, int maxLength) {
        value = 0;
        length = 0;
        while (FPos < FText.size() && IsDigit(FText[FPos]) && length < maxLength) {
            value = value * 10 + (FText[FPos] - '0');
            ++FPos;
            ++length;
        }
        return length > 0;
    }
    bool Take(std::string_view literal) {
        // An empty literal never matches, so an empty regional separator falls through to the
        // fixed fallbacks.
        if (!literal.empty() && FText.compare(FPos, literal.size(), literal) == 0) {
            FPos += literal.size();
            return true;
        }
        return false;
    }
    bool TakeText(std::string_view word) {
        if (StartsWithText(FText.substr(FPos), word)) {
            FPos += word.size();
            return true;
        }
        return false;
    }
    std::size_t Pos() const { return FPos; }
    void SetPos(std::size_t pos) { FPos = pos; }
    char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

private:
    std::string_view FText;
    std::size_t FPos = 0;
};

// The order of the day, month and year in a short date picture, and whether months are names.
struct TDateOrder {
    char Order[3] = {'M', 'd', 'y'};
    bool MonthNames = false;
};

// Records the first letter of each run of d, M or y, so "dd/MM/yyyy" gives d, M, y. A quote keeps
// the current run open, and any other character ends it. Fewer than three runs fall back to M, d,
// y. Three or more M letters in total mean month names, as in "d MMM yyyy".
TDateOrder OrderOf(const std::string& picture) {
    TDateOrder order;
    int n = 0;
    char last = 0;
    int monthLetters = 0;
    for (char c : picture) {
        if (c == 'd' || c == 'M' || c == 'y') {
            if (c != last && n < 3) {
                order.Order[n++] = c;
            }
            if (c == 'M') {
                ++monthLetters;
            }
            last = c;
        } else {
            last = c == '\'' ? last : 0;
        }
    }
    if (n != 3) {
        return TDateOrder{};
    }
    order.MonthNames = monthLetters >= 3;
    return order;
}

bool ReadMonthName(TDateScanner& scanner, const TRegionalSettings& settings, int& month) {
    // Long names are tried before short ones, so a long name that begins with its short form is
    // not cut short. Empty names are skipped.
    for (int pass = 0; pass < 2; ++pass) {
        const auto& names = pass == 0 ? settings.LongMonthNames : settings.ShortMonthNames;
        for (int m = 0; m < 12; ++m) {
            if (!names[static_cast<std::size_t>(m)].empty() &&
                scanner.TakeText(names[static_cast<std::size_t>(m)])) {
                month = m + 1;
                return true;
            }
        }
    }
    return false;
}

// Years of one or two digits pivot at 30: 29 becomes 2029, 30 becomes 1930 and 5 becomes 2005.
// Longer years stay as written.
long FullYear(long year, int digits) {
    if (digits <= 2) {
        return year < 30 ? 2000 + year : 1900 + year;
    }
    return year;
}

bool IsDateSeparator(char c) {
    return c == '/' || c == '-' || c == '.';
}

bool TakeDateSeparator(TDateScanner& scanner, const TRegionalSettings& settings) {
    if (scanner.Take(settings.DateSeparator)) {
        return true;
    }
    if (IsDateSeparator(scanner.Peek())) {
        scanner.SetPos(scanner.Pos() + 1);
        return true;
    }
    return false;
}

// yyyy-mm-dd (or yyyy/mm/dd).
bool ReadIsoDate(TDateScanner& scanner, TDateParts& parts) {
    // Needs exactly four year digits and the same separator twice, so "2024-03/05" is refused;
    // month and day may have one or two digits.
    const std::size_t start = scanner.Pos();
    long year = 0;
    long month = 0;
    long day = 0;
    int length = 0;
    if (!scanner.Number(year, length, 4) || length != 4) {
        scanner.SetPos(start);
        return false;
    }
    const char sep = scanner.Peek();
    if (sep != '-' && sep != '/' && sep != '.') {
        scanner.SetPos(start);
        return false;
    }
    scanner.SetPos(scanner.Pos() + 1);
    if (!scanner.Number(month, length, 2) || scanner.Peek() != sep) {
        scanner.SetPos(start);
        return false;
    }
    scanner.SetPos(scanner.Pos() + 1);
    if (!scanner.Number(day, length, 2)) {
        scanner.SetPos(start);
        return false;
    }
    parts.Year = year;
    parts.Month = static_cast<int>(month);
    parts.Day = static_cast<int>(day);
    parts.HasDate = true;
    return true;
}

bool ReadShortDate(TDateScanner& scanner, const TRegionalSettings& settings, TDateParts& parts) {
    const std::size_t start = scanner.Pos();
    const TDateOrder order = OrderOf(settings.ShortDateFormat);
    long year = -1;
    int yearDigits = 0;
    int month = 0;
    long day = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            scanner.SkipBlanks();
            // Blanks are skipped around each separator. When the picture uses month names, a blank
            // alone is enough, as in "5 March 2024".
            if (!TakeDateSeparator(scanner, settings) && !order.MonthNames) {
                scanner.SetPos(start);
                return false;
            }
            scanner.SkipBlanks();
        }
        long value = 0;
        int length = 0;
        switch (order.Order[k]) {
            case 'd':
                if (!scanner.Number(value, length, 2)) {
                    scanner.SetPos(start);
                    return false;
                }
                day = value;
                break;
            case 'M':
                if (scanner.Number(value, length, 2)) {
                    month = static_cast<int>(value);
                } else if (!ReadMonthName(scanner, settings, month)) {
                    scanner.SetPos(start);
                    return false;
                }
                break;
            default:
                // A three-digit year is refused; one, two or four digits are accepted and widened
                // by FullYear.
                if (!scanner.Number(value, length, 4) || length == 3) {
                    scanner.SetPos(start);
                    return false;
                }
                year = FullYear(value, length);
                yearDigits = length;
                break;
        }
    }
    (void)yearDigits;
    parts.Year = year;
    parts.Month = month;
    parts.Day = static_cast<int>(day);
    parts.HasDate = true;
    return true;
}

bool ReadTime(TDateScanner& scanner, const TRegionalSettings& settings, TDateParts& parts) {
    const std::size_t start = scanner.Pos();
    long hour = 0;
    long minute = 0;
    long second = 0;
    double fraction = 0;
    int length = 0;
    auto takeTimeSeparator = [&] {
        return scanner.Take(settings.TimeSeparator) || scanner.Take(":");
    };
    // The hour may have one or two digits, but the minutes must have two.
    if (!scanner.Number(hour, length, 2) || !takeTimeSeparator() ||
        !scanner.Number(minute, length, 2) || length != 2) {
        scanner.SetPos(start);
        return false;
    }
    const std::size_t afterMinutes = scanner.Pos();
    // If two second digits do not follow, the position returns to just after the minutes, leaving
    // the separator for the final end-of-text check. Up to nine fraction digits are read and any
    // further digits skipped.
    if (takeTimeSeparator()) {
        if (!scanner.Number(second, length, 2) || length != 2) {
            scanner.SetPos(afterMinutes);
        } else if (scanner.Take(settings.DecimalSeparator) || scanner.Take(".")) {
            long digits = 0;
            int count = 0;
            if (!scanner.Number(digits, count, 9)) {
                scanner.SetPos(start);
                return false;
            }
            fraction = static_cast<double>(digits) / std::pow(10.0, count);
            while (IsDigit(scanner.Peek())) {
                scanner.SetPos(scanner.Pos() + 1);
            }
        }
    }
    scanner.SkipBlanks();
    bool pm = false;
    bool designator = false;
    // PM forms are tried before AM forms. With a designator the hour must be 1 to 12: 12 AM
    // becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    if ((!settings.TimePMString.empty() && scanner.TakeText(settings.TimePMString)) ||
        scanner.TakeText("PM") || scanner.TakeText("P.M.")) {
        pm = true;
        designator = true;
    } else if ((!settings.TimeAMString.empty() && scanner.TakeText(settings.TimeAMString)) ||
               scanner.TakeText("AM") || scanner.TakeText("A.M.")) {
        designator = true;
    }
    if (designator) {
        if (hour < 1 || hour > 12) {
            return false;
        }
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    // The fraction only rounds the seconds. 12:30:15.5 gives 45015 + 1 = 45016, and 23:59:59.5
    // gives 86400.
    parts.Seconds = hour * 3600 + minute * 60 + second + (fraction >= 0.5 ? 1 : 0);
    parts.HasTime = true;
    return true;
}

}  // namespace

bool ParseDateText(std::string_view text, const TRegionalSettings& settings, std::string& stored) {
    TDateScanner scanner(Trimmed(text));
    TDateParts parts;
    // When neither date form matches, the whole text must be a time on 1899-12-30. A "T" or blanks
    // may separate a date from its time.
    if (!ReadIsoDate(scanner, parts)) {
        ReadShortDate(scanner, settings, parts);
    }
    if (parts.HasDate) {
        scanner.SkipBlanks();
        if (scanner.Peek() == 'T' || scanner.Peek() == 't') {
            scanner.SetPos(scanner.Pos() + 1);
        }
        if (!scanner.AtEnd() && !ReadTime(scanner, settings, parts)) {
            return false;
        }
    } else if (!ReadTime(scanner, settings, parts)) {
        return false;
    }
    scanner.SkipBlanks();
    if (!scanner.AtEnd()) {
        return false;
    }
    // One- and two-digit years are already 1930 to 2029, so the lower bound catches four-digit
    // forms such as "0099".
    if (parts.Year < 100 || parts.Year > 9999 || parts.Month < 1 || parts.Month > 12 ||
        parts.Day < 1 || parts.Day > DaysInMonth(parts.Year, parts.Month)) {
        return false;
    }
    long year = parts.Year;
    int month = parts.Month;
    int day = parts.Day;
    long seconds = parts.Seconds;
    if (seconds >= 86400) {  // 23:59:59.5 rounds into the next day
        CivilFromDays(DaysFromCivil(year, month, day) + 1, year, month, day);
        seconds -= 86400;
        // 9999-12-31 23:59:59.5 would roll into year 10000, which the stored form cannot hold.
        if (year > 9999) {
            return false;
        }
    }
    stored = DateTimeText(year, month, day, seconds);
    return true;
}

// Accepts only the stored form: an ISO date, optionally followed by a blank or "T" and HH:MM with
// optional :SS, and nothing after. 1900-01-01 06:00 gives 2.25.
bool ParseStoredDate(std::string_view text, double& days) {
    TDateScanner scanner(text);
    TDateParts parts;
    if (!ReadIsoDate(scanner, parts)) {
        return false;
    }
    if (!scanner.AtEnd()) {
        if (!scanner.Take(" ") && !scanner.Take("T")) {
            return false;
        }
        long hour = 0;
        long minute = 0;
        long second = 0;
        int length = 0;
        if (!scanner.Number(hour, length, 2) || !scanner.Take(":") ||
            !scanner.Number(minute, length, 2)) {
            return false;
        }
        if (scanner.Take(":") && !scanner.Number(second, length, 2)) {
            return false;
        }
        if (!scanner.AtEnd() || hour > 23 || minute > 59 || second > 59) {
            return false;
        }
        parts.Seconds = hour * 3600 + minute * 60 + second;
    }
    if (parts.Month < 1 || parts.Month > 12 || parts.Day < 1 ||
        parts.Day > DaysInMonth(parts.Year, parts.Month)) {
        return false;
    }
    const long day = DaysFromCivil(parts.Year, parts.Month, parts.Day) - DayZero;
    // Days before 1899-12-30 count the time of day away from zero, as the serial dates do.
    const double fraction = static_cast<double>(parts.Seconds) / 86400.0;
    // 1899-12-29 12:00 gives day -1 and fraction 0.5, so -1.5.
    days = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
    return true;
}

// Cuts the count toward zero to get the day and uses the size of the fraction for the seconds, so
// -1.5 gives 1899-12-29 12:00:00. Non-finite values or values beyond 3000000 days give an empty
// string.
std::string FormatStoredDate(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3000000.0) {
        return "";
    }
    double whole = std::trunc(days);
    long seconds = std::lround(std::fabs(days - whole) * 86400.0);
    // Rounding can reach a full day, as 0.999999 does, which moves one day further in the
    // direction of the sign.
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += days >= 0 ? 1 : -1;
    }
    long year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(static_cast<long>(whole) + DayZero, year, month, day);
    return DateTimeText(year, month, day, seconds);
}

// Writes each field right to left into a fixed 19-character buffer, zero-padded to its width, so
// year 123 gives "0123"; seconds splits into hours, minutes and seconds.
std::string DateTimeText(long year, int month, int day, long seconds) {
    std::string out(19, ' ');
    auto put = [&](std::size_t at, long value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    put(0, year, 4);
    out[4] = '-';
    put(5, month, 2);
    out[7] = '-';
    put(8, day, 2);
    put(11, seconds / 3600, 2);
    out[13] = ':';
    put(14, seconds / 60 % 60, 2);
    out[16] = ':';
    put(17, seconds % 60, 2);
    return out;
}

}  // namespace tavrio
