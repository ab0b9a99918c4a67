/*
 * Reads date and time text against a PostgreSQL-style template. Tokens splits a format into field
 * parts and one-character literal parts. Read walks the text along those parts into a TPgDateTime
 * and returns a reason string rather than raising, and Parse turns that reason into a TException.
 * GuessFormat runs the same Read over each format of FFormats in order, so the first format that
 * reads the sample wins. The constructor fills FFormats from CommonFormats, and the parser keeps
 * no other state between calls.
 */
#include "engine/PgDateFormatParser.h"

#include <array>
#include <optional>

#include "database/provider/DateText.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextTrim.h"

namespace tavrio {

namespace {

enum class TToken { Literal, Year, Month, MonthName, Day, Hour, Minute, Second };

struct TPart {
    TToken Token = TToken::Literal;
    char Literal = 0;
};

std::vector<TPart> Tokens(std::string_view format) {
    // Patterns are matched case-sensitively, so "yyyy" becomes four literal characters.
    // "DD.MM.YYYY", for example, gives Day, '.', Month, '.', Year.
    static constexpr std::array<std::pair<std::string_view, TToken>, 7> kFields = {{
        {"YYYY", TToken::Year},
        {"HH24", TToken::Hour},
        {"MON", TToken::MonthName},
        {"MM", TToken::Month},
        {"MI", TToken::Minute},
        {"DD", TToken::Day},
        {"SS", TToken::Second},
    }};
    std::vector<TPart> parts;
    std::size_t i = 0;
    while (i < format.size()) {
        bool found = false;
        for (const auto& [pattern, token] : kFields) {
            if (format.substr(i).starts_with(pattern)) {
                parts.push_back({token, 0});
                i += pattern.size();
                found = true;
                break;
            }
        }
        // Any character that starts no pattern becomes a literal of its own, lower-case letters
        // and blanks included.
        if (!found) {
            parts.push_back({TToken::Literal, format[i]});
            ++i;
        }
    }
    return parts;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads `text` with the parts; the reason it does not match, or empty text.
std::string Read(std::string_view text, const std::vector<TPart>& parts, TPgDateTime& out) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::size_t at = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const TPart& part = parts[p];
        if (part.Token == TToken::Literal) {
            // A literal must stand in the text exactly; text that ends early fails here as well.
            if (at >= text.size() || text[at] != part.Literal) {
                return Format("'%c' expected at position %zu", part.Literal, at + 1);
            }
            ++at;
            continue;
        }
        if (part.Token == TToken::MonthName) {
            const std::string_view rest = text.substr(at);
            std::optional<int> month;
            // Needs three characters left, compared without letter case. Only those three are
            // consumed, so "JANUARY" leaves "UARY" for the next part and fails there.
            for (std::size_t m = 0; m < kMonths.size() && rest.size() >= 3; ++m) {
                if (UpperAscii(rest[0]) == kMonths[m][0] && UpperAscii(rest[1]) == kMonths[m][1] &&
                    UpperAscii(rest[2]) == kMonths[m][2]) {
                    month = static_cast<int>(m) + 1;
                }
            }
            if (!month) {
                return Format("a month name (JAN to DEC) expected at position %zu", at + 1);
            }
            out.Month = *month;
            at += 3;
            continue;
        }
        // A field that touches another one ("YYYYMMDD") has a fixed width.
        const bool touching = (p + 1 < parts.size() && parts[p + 1].Token != TToken::Literal) ||
                              (p > 0 && parts[p - 1].Token != TToken::Literal);
        // The year is always exactly four digits. The loop below stops at the maximum, so a fifth
        // digit is left for the next part, where it fails.
        const std::size_t minDigits = part.Token == TToken::Year ? 4 : touching ? 2 : 1;
        const std::size_t maxDigits = part.Token == TToken::Year ? 4 : 2;
        std::size_t digits = 0;
        int value = 0;
        // Only digits are taken, with no sign, so a value is never negative and never exceeds
        // 9999.
        while (digits < maxDigits && at + digits < text.size() && IsDigit(text[at + digits])) {
            value = value * 10 + (text[at + digits] - '0');
            ++digits;
        }
        if (digits < minDigits) {
            return Format("%zu digit%s expected at position %zu", minDigits,
                          minDigits == 1 ? "" : "s", at + 1);
        }
        at += digits;
        switch (part.Token) {
            case TToken::Year:
                out.Year = value;
                break;
            case TToken::Month:
                out.Month = value;
                break;
            case TToken::Day:
                out.Day = value;
                break;
            case TToken::Hour:
                out.Hour = value;
                break;
            case TToken::Minute:
                out.Minute = value;
                break;
            case TToken::Second:
                out.Second = value;
                break;
            default:
                break;
        }
    }
    // Leftover text is refused, so "2024-03-15 10:30" fails the format "YYYY-MM-DD".
    if (at != text.size()) {
        return Format("unexpected text after position %zu", at);
    }
    // Fields absent from the format keep the TPgDateTime defaults (year 1, month 1, day 1,
    // 00:00:00), so a date-only format passes the checks below.
    if (out.Year < 1) {
        return "the year 0000 does not exist";
    }
    if (out.Month < 1 || out.Month > 12) {
        return Format("there is no month %d", out.Month);
    }
    // The day is checked against its own month and year: "29.02.2023" fails because
    // PgDaysInMonth(2023, 2) is 28.
    if (out.Day < 1 || out.Day > PgDaysInMonth(out.Year, out.Month)) {
        return Format("%04d-%02d has no day %d", out.Year, out.Month, out.Day);
    }
    if (out.Hour > 23 || out.Minute > 59 || out.Second > 59) {
        return Format("there is no time %02d:%02d:%02d", out.Hour, out.Minute, out.Second);
    }
    return {};
}

bool Has(const std::vector<TPart>& parts, TToken token) {
    for (const TPart& part : parts) {
        if (part.Token == token) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Leap years: 2024 and 2000 give 29 for February, 1900 (divisible by 100 but not by 400) gives 28.
int PgDaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::string TPgDateTime::IsoText(bool withTime) const {
    // The time goes in as seconds of the day: 13:05:09 gives (13*60+5)*60+9 = 47109. Without the
    // time, only the first ten characters, the date, are kept.
    std::string text = DateTimeText(Year, Month, Day, (Hour * 60L + Minute) * 60L + Second);
    if (!withTime) {
        text.resize(10);
    }
    return text;
}

TPgDateFormatParser::TPgDateFormatParser() {
    FFormats = CommonFormats();
}

const std::vector<std::string>& TPgDateFormatParser::CommonFormats() {
    static const std::vector<std::string> kFormats = {
        "YYYY-MM-DD HH24:MI:SS",
        "YYYY-MM-DD HH24:MI",
        "YYYY-MM-DD",
        "DD.MM.YYYY HH24:MI:SS",
        "DD.MM.YYYY HH24:MI",
        "DD.MM.YYYY",
        "MM/DD/YYYY HH24:MI:SS",
        "MM/DD/YYYY HH24:MI",
        "MM/DD/YYYY",
        "DD/MM/YYYY HH24:MI:SS",
        "DD/MM/YYYY HH24:MI",
        "DD/MM/YYYY",
        "DD-MM-YYYY",
        "DD-MON-YYYY",
        "DD MON YYYY",
        "YYYY/MM/DD",
        "YYYYMMDD",
        "YYYYMMDDHH24MISS",
    };
    return kFormats;
}

// Text that is empty or only blanks has no guess.
std::string TPgDateFormatParser::GuessFormat(std::string_view sample) {
    const std::string_view text = Trimmed(sample);
    if (text.empty()) {
        return {};
    }
    for (const std::string& format : FFormats) {
        TPgDateTime value;
        // Slash dates: "03/04/2024" is read by MM/DD/YYYY first, so it is March 4. For
        // "13/04/2024" that format fails on month 13, and DD/MM/YYYY then matches.
        if (Read(text, Tokens(format), value).empty()) {
            return format;
        }
    }
    return {};
}

void TPgDateFormatParser::FillFormats(std::vector<std::string>& formats) {
    formats.insert(formats.end(), FFormats.begin(), FFormats.end());
}

std::string TPgDateFormatParser::GetKeySuffix(std::string_view fieldType) {
    return KeySuffix(fieldType);
}

std::string TPgDateFormatParser::KeySuffix(std::string_view fieldType) {
    return ":" + std::string(Trimmed(fieldType));
}

// The format is checked before the text, so a format without a day is refused whatever the value.
TPgDateTime TPgDateFormatParser::Parse(std::string_view text, std::string_view format) {
    const std::vector<TPart> parts = Tokens(format);
    if (!Has(parts, TToken::Year) ||
        !(Has(parts, TToken::Month) || Has(parts, TToken::MonthName)) || !Has(parts, TToken::Day)) {
        throw TException("The date format " + QuotedValue(format) +
                         " needs a year (YYYY), a month (MM or MON) and a day (DD)");
    }
    TPgDateTime value;
    // The text is read trimmed, while the message quotes it as given.
    const std::string reason = Read(Trimmed(text), parts, value);
    if (!reason.empty()) {
        throw TException("The value " + QuotedValue(text) + " is not a date of the format " +
                         QuotedValue(format) + ": " + reason);
    }
    // HasTime follows HH24 alone; minutes or seconds without an hour leave it false.
    value.HasTime = Has(parts, TToken::Hour);
    return value;
}

std::string TPgDateFormatParser::ToIso(std::string_view text, std::string_view format) {
    const TPgDateTime value = Parse(text, format);
    return value.IsoText(value.HasTime);
}

}  // namespace tavrio
