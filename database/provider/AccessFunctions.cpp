// The functions of Access SQL that users type, as functions of the engine: Now, Date, Time, Year,
// Month, Day, Nz, Len, Left, Right, Mid, UCase, LCase, InStr, Val, CStr, CLng, CDbl, Format, and
// access_concat, which the "&" operator becomes (Left and Right are access_left and
// access_right, see AccessSqlOperators.h). IIf and Trim are the engine's own.
//
// Dates arrive as the stored text "YYYY-MM-DD HH:MM:SS" (or yyyy-mm-dd, or a text in the short
// date format), or as a number of days since 30 December 1899. Texts count UTF-16 code units, as
// Access does. A value a function cannot read fails the statement with a message naming the
// function and the value.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cwctype>
#include <string>

#include "database/provider/DateText.h"
#include "database/provider/DecimalNumber.h"
#include "database/provider/Engine.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// The user-data pointer is the TConnection that RegisterAccessFunctions passes to
// sqlite3_create_function_v2, so every function registered there can read the connection's
// regional settings.
const TRegionalSettings& Settings(sqlite3_context* context) {
    return static_cast<const TConnection*>(sqlite3_user_data(context))->RegionalSettings();
}

// Text is read before bytes so the byte count measures the UTF-8 text form; a value SQLite gives
// no text for becomes an empty string.
std::string ArgText(sqlite3_value* value) {
    const unsigned char* text = sqlite3_value_text(value);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_value_bytes(value)))
                : std::string();
}

// UTF-16 lets positions and lengths count code units.
std::u16string ArgWide(sqlite3_value* value) {
    return Utf8ToUtf16(ArgText(value));
}

bool IsNullArg(sqlite3_value* value) {
    return sqlite3_value_type(value) == SQLITE_NULL;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, since `text` is usually a temporary that dies on
// return.
void ResultText(sqlite3_context* context, const std::string& text) {
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void ResultWide(sqlite3_context* context, std::u16string_view text) {
    ResultText(context, Utf16ToUtf8(text));
}

void ResultError(sqlite3_context* context, const std::string& message) {
    sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

// Caps a value quoted in an error at 60 bytes plus "...", so a long text does not fill the
// message.
std::string Shown(const std::string& text) {
    return text.size() > 60 ? text.substr(0, 60) + "..." : text;
}

// The general number form: up to 15 significant digits, no trailing zeros, the user's decimal
// separator.
std::string GeneralNumber(double value, const TRegionalSettings& settings) {
    // Whole numbers below 1e15 print through an integer, with no separator: 42.0 gives "42".
    // Others use %.15g and get the regional separator in place of the dot: 0.1 with "," gives
    // "0,1", while 1e20 stays "1e+20".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        text.replace(dot, 1, settings.DecimalSeparator);
    }
    return text;
}

// A number from a value: numbers as they are, texts read with the regional settings.
bool ReadNumber(sqlite3_value* value, const TRegionalSettings& settings, double& number) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            number = sqlite3_value_double(value);
            return true;
        case SQLITE_TEXT: {
            // A text that is no number, or one too large for a double, is no number here.
            TDecimal decimal;
            const std::optional<double> parsed =
                ParseNumber(ArgText(value), settings, decimal) ? ToDouble(decimal) : std::nullopt;
            if (parsed) {
                number = *parsed;
            }
            return parsed.has_value();
        }
        default:
            return false;
    }
}

// Days since 30 December 1899 from a value.
bool ReadDate(sqlite3_value* value, const TRegionalSettings& settings, double& days) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            days = sqlite3_value_double(value);
            return true;
        case SQLITE_TEXT: {
            const std::string text = ArgText(value);
            if (ParseStoredDate(text, days)) {
                return true;
            }
            std::string stored;
            return ParseDateText(text, settings, stored) && ParseStoredDate(stored, days);
        }
        default:
            return false;
    }
}

// The defaults are those of day 0, whose weekday is 6 counting Sunday as 0.
struct TDateParts {
    int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
    int WeekDay = 6;  // Sunday 0
};

// The fields come from the stored text rather than from arithmetic on `days`. The weekday uses
// whole days with a double modulo so negative days stay in 0..6: day -1 gives ((-1 + 6) % 7 + 7) %
// 7 = 5.
TDateParts Split(double days) {
    const std::string text = FormatStoredDate(days);  // YYYY-MM-DD HH:MM:SS
    TDateParts parts;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &parts.Year, &parts.Month, &parts.Day,
                &parts.Hour, &parts.Minute, &parts.Second);
    const auto whole = static_cast<long long>(std::floor(days));
    parts.WeekDay = static_cast<int>(((whole + 6) % 7 + 7) % 7);
    return parts;
}

std::string TwoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// Callers pass `at` no greater than the text's size, so the unsigned subtraction cannot wrap.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() &&
           SameTextAscii(text.substr(at, prefix.size()), prefix);
}

// A date with a picture of Access's date tokens (yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss
// s q AM/PM am/pm A/P, "/" and ":" the regional separators, "\x" and "text" literal). An m or mm
// right after an hour means minutes.
std::string FormatDate(double days, std::string_view picture, const TRegionalSettings& settings) {
    // The first pass looks for an AM/PM or A/P marker anywhere in the picture, so every hour in
    // the picture is shown on the 12-hour clock, even one before the marker.
    const TDateParts d = Split(days);
    bool twelveHour = false;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (StartsWithNoCase(picture, i, "AM/PM") || StartsWithNoCase(picture, i, "A/P")) {
            twelveHour = true;
        }
    }
    std::string out;
    bool afterHour = false;
    std::size_t i = 0;
    // Counts how many characters from `i` equal `c` ignoring ASCII case (| 0x20 lowercases a
    // letter), so "MMMM" and "mmmm" both give 4.
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < picture.size() && (picture[i + n] | 0x20) == c) {
            ++n;
        }
        return n;
    };
    while (i < picture.size()) {
        const char c = picture[i];
        const char lower = static_cast<char>(c | 0x20);
        if (c == '"') {
            const std::size_t close = picture.find('"', i + 1);
            out += picture.substr(
                i + 1, (close == std::string_view::npos ? picture.size() : close) - i - 1);
            i = close == std::string_view::npos ? picture.size() : close + 1;
            continue;
        }
        if (c == '\\' && i + 1 < picture.size()) {
            out += picture[i + 1];
            i += 2;
            continue;
        }
        if (StartsWithNoCase(picture, i, "AM/PM")) {
            const bool pm = d.Hour >= 12;
            // Upper-case AM/PM takes the regional strings; lower-case am/pm always gives the fixed
            // "am" or "pm".
            const bool upper = picture[i] == 'A';
            out +=
                upper ? (pm ? settings.TimePMString : settings.TimeAMString) : (pm ? "pm" : "am");
            i += 5;
            continue;
        }
        if (StartsWithNoCase(picture, i, "A/P")) {
            // The case of the A decides the case of the output letter.
            out += d.Hour >= 12 ? (c == 'A' ? "P" : "p") : (c == 'A' ? "A" : "a");
            i += 3;
            continue;
        }
        if (c == '/') {
            out += settings.DateSeparator;
            ++i;
            continue;
        }
        if (c == ':') {
            out += settings.TimeSeparator;
            ++i;
            continue;
        }
        const std::size_t n = run(lower);
        switch (lower) {
            case 'y':
                // Three or more y's give the full year, so "yyy" behaves like "yyyy"; one or two
                // give the last two digits.
                out += n >= 3 ? std::to_string(d.Year) : TwoDigits(d.Year % 100);
                break;
            case 'm':
                // Only one or two m's right after an hour mean minutes, so "hh:mm" shows minutes
                // while "hh mmm" still shows a short month name.
                if (afterHour && n <= 2) {
                    out += n == 2 ? TwoDigits(d.Minute) : std::to_string(d.Minute);
                } else if (n >= 4) {
                    out += settings.LongMonthNames[static_cast<std::size_t>(d.Month - 1)];
                } else if (n == 3) {
                    out += settings.ShortMonthNames[static_cast<std::size_t>(d.Month - 1)];
                } else {
                    out += n == 2 ? TwoDigits(d.Month) : std::to_string(d.Month);
                }
                break;
            case 'd':
                if (n >= 4) {
                    out += settings.LongDayNames[static_cast<std::size_t>(d.WeekDay)];
                } else if (n == 3) {
                    out += settings.ShortDayNames[static_cast<std::size_t>(d.WeekDay)];
                } else {
                    out += n == 2 ? TwoDigits(d.Day) : std::to_string(d.Day);
                }
                break;
            case 'h': {
                int hour = d.Hour;
                if (twelveHour) {
                    // Hours 0 and 12 both show as 12 and 13 shows as 1.
                    hour = hour % 12 == 0 ? 12 : hour % 12;
                }
                out += n >= 2 ? TwoDigits(hour) : std::to_string(hour);
                break;
            }
            case 'n':
                out += n >= 2 ? TwoDigits(d.Minute) : std::to_string(d.Minute);
                break;
            case 's':
                out += n >= 2 ? TwoDigits(d.Second) : std::to_string(d.Second);
                break;
            case 'q':
                out += std::to_string((d.Month - 1) / 3 + 1);
                break;
            // Any other character is copied as it stands and, like the separators and literals
            // above, leaves afterHour unchanged.
            default:
                out += c;
                i += 1;
                continue;
        }
        if (lower != 'h') {
            // Separators between the hour and its minutes keep the "m means minutes" rule.
            afterHour = false;
        } else {
            afterHour = true;
        }
        // n is at least 1 for a token letter, since the letter matches itself; the max is a guard.
        i += std::max<std::size_t>(n, 1);
    }
    return out;
}

// A number with a picture of 0 # . , % and literal text before and after.
std::string FormatNumber(double value, std::string_view picture,
                         const TRegionalSettings& settings) {
    // Sections "positive;negative;zero".
    std::string_view section = picture;
    // Cuts the picture at every semicolon; "0;(0)" gives two sections.
    std::vector<std::string_view> sections;
    for (std::size_t start = 0;;) {
        const std::size_t semi = picture.find(';', start);
        sections.push_back(picture.substr(
            start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (semi == std::string_view::npos) {
            break;
        }
        start = semi + 1;
    }
    bool negativeSection = false;
    // A usable negative section shows the magnitude and writes no minus sign, so its own text
    // (parentheses, say) marks the sign; an empty second section falls back to the first, which
    // then gets a "-".
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        negativeSection = true;
        value = -value;
    } else if (value == 0 && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    } else {
        section = sections[0];
    }
    std::size_t first = section.find_first_of("0#");
    // A section without 0 or # is returned as it stands, so a zero section such as "Nil" prints
    // that word.
    if (first == std::string_view::npos) {
        return std::string(section);
    }
    std::size_t last = section.find_last_of("0#");
    const std::size_t dot = section.find('.', first);
    // A dot counts when it lies inside the placeholders or right after the last one; "0." moves
    // `last` onto the dot so it joins the body.
    const bool hasDot = dot != std::string_view::npos && dot <= last + 1;
    if (hasDot && dot > last) {
        last = dot;
    }
    const std::string_view body = section.substr(first, last - first + 1);
    const std::string prefix(section.substr(0, first));
    const std::string suffix(section.substr(last + 1));
    // A percent sign in the literal text before or after the digits makes the value be multiplied
    // by 100 below.
    const bool percent =
        prefix.find('%') != std::string::npos || suffix.find('%') != std::string::npos;
    const std::size_t bodyDot = body.find('.');
    const std::string_view integerPart = body.substr(0, bodyDot);
    const std::string_view fractionPart =
        bodyDot == std::string_view::npos ? std::string_view() : body.substr(bodyDot + 1);
    const bool thousands = integerPart.find(',') != std::string_view::npos;
    // Zeros in the integer part set the least number of integer digits; a fraction's # and 0 set
    // how many decimals are rounded to, and its zeros set how many stay when trailing zeros are
    // dropped.
    std::size_t minInteger = 0;
    for (char c : integerPart) {
        minInteger += c == '0';
    }
    std::size_t decimals = 0;
    std::size_t minDecimals = 0;
    for (char c : fractionPart) {
        decimals += c == '0' || c == '#';
        minDecimals += c == '0';
    }
    if (percent) {
        value *= 100;
    }
    const bool negative = value < 0;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), std::fabs(value));
    std::string digits = buffer;
    std::string whole = digits.substr(0, digits.find('.'));
    std::string fraction =
        digits.find('.') == std::string::npos ? std::string() : digits.substr(digits.find('.') + 1);
    while (fraction.size() > minDecimals && !fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    // With no 0 in the integer part a zero integer is dropped: "#.##" formats 0.5 as "0.50",
    // trimmed to fraction "5", then whole "0" goes, giving ".5" with the regional separator.
    if (whole == "0" && minInteger == 0) {
        whole.clear();
    }
    while (whole.size() < minInteger) {
        whole.insert(0, "0");
    }
    if (thousands && whole.size() > 3) {
        std::string grouped;
        for (std::size_t k = 0; k < whole.size(); ++k) {
            // A separator goes before each digit that leaves a multiple of three digits to its
            // right: "1234567" becomes "1,234,567" with the regional separator.
            if (k > 0 && (whole.size() - k) % 3 == 0) {
                grouped += settings.ThousandSeparator;
            }
            grouped += whole[k];
        }
        whole = grouped;
    }
    std::string out = (negative && !negativeSection ? "-" : "") + prefix + whole;
    if (!fraction.empty() || (hasDot && minDecimals > 0)) {
        out += settings.DecimalSeparator + fraction;
    }
    return out + suffix;
}

// A picture counts as a date picture when an unquoted, unescaped date token letter appears; "0.00"
// does not, while "d" does.
bool IsDatePicture(std::string_view picture) {
    bool quoted = false;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\') {
            ++i;
        } else if (!quoted &&
                   std::string_view("yYmMdDhHnNsSqQ").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Regional short-date patterns write the month as M and the AM/PM marker as tt; every M is lowered
// and only the first tt is replaced.
std::string WindowsPictureToAccess(std::string picture) {
    for (char& c : picture) {
        if (c == 'M') {
            c = 'm';
        }
    }
    const std::size_t tt = picture.find("tt");
    if (tt != std::string::npos) {
        picture.replace(tt, 2, "AM/PM");
    }
    return picture;
}

// Null gives Null. Otherwise the picture is tried in this order: none or General Number, General
// Date, the Yes/No style pairs, Scientific, then a named or custom picture. A value that cannot be
// read for the chosen kind comes back as its own text instead of failing the statement.
void FormatFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const TRegionalSettings& settings = Settings(context);
    if (IsNullArg(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const std::string picture = argc > 1 && !IsNullArg(argv[1]) ? ArgText(argv[1]) : std::string();
    const std::string shortDate = WindowsPictureToAccess(settings.ShortDateFormat);
    struct TNamed {
        const char* Name;
        std::string Picture;
        bool Date;
    };
    const TNamed named[] = {
        {"Long Date", "dddd, mmmm d, yyyy", true},
        {"Medium Date", "dd-mmm-yy", true},
        {"Short Date", shortDate, true},
        {"Long Time", "h:nn:ss AM/PM", true},
        {"Medium Time", "hh:nn AM/PM", true},
        {"Short Time", "hh:nn", true},
        {"Fixed", "0.00", false},
        {"Standard", "#,##0.00", false},
        {"Percent", "0.00%", false},
        {"Currency", "$#,##0.00;($#,##0.00)", false},
    };
    double number = 0;
    if (picture.empty() || SameTextAscii(picture, "General Number")) {
        if (ReadNumber(argv[0], settings, number)) {
            ResultText(context, GeneralNumber(number, settings));
        } else {
            ResultText(context, ArgText(argv[0]));
        }
        return;
    }
    if (SameTextAscii(picture, "General Date")) {
        double days = 0;
        if (!ReadDate(argv[0], settings, days)) {
            ResultText(context, ArgText(argv[0]));
            return;
        }
        // Day 0 has no date part, so 0.5 shows only a time; a whole number of days shows only the
        // date.
        const bool hasDate = std::floor(days) != 0;
        const bool hasTime = days != std::floor(days);
        std::string text = hasDate ? FormatDate(days, shortDate, settings) : std::string();
        if (hasTime || !hasDate) {
            text += (hasDate ? " " : "") + FormatDate(days, "h:nn:ss AM/PM", settings);
        }
        ResultText(context, text);
        return;
    }
    for (const char* words : {"Yes/No", "True/False", "On/Off"}) {
        if (SameTextAscii(picture, words)) {
            if (!ReadNumber(argv[0], settings, number)) {
                ResultText(context, ArgText(argv[0]));
                return;
            }
            // Any non-zero number takes the word before the slash: 2 with "On/Off" gives "On", in
            // the table's letter case whatever case the picture used.
            const std::string pair = words;
            const std::size_t slash = pair.find('/');
            ResultText(context, number != 0 ? pair.substr(0, slash) : pair.substr(slash + 1));
            return;
        }
    }
    if (SameTextAscii(picture, "Scientific")) {
        if (!ReadNumber(argv[0], settings, number)) {
            ResultText(context, ArgText(argv[0]));
            return;
        }
        char buffer[64];
        // 12345 gives "1.23E+04" before the dot becomes the regional separator.
        std::snprintf(buffer, sizeof buffer, "%.2E", number);
        std::string text = buffer;
        const std::size_t dot = text.find('.');
        if (dot != std::string::npos) {
            text.replace(dot, 1, settings.DecimalSeparator);
        }
        ResultText(context, text);
        return;
    }
    std::string effective = picture;
    bool date = IsDatePicture(picture);
    // A named format replaces both the picture and the date-or-number choice that IsDatePicture
    // made.
    for (const TNamed& name : named) {
        if (SameTextAscii(picture, name.Name)) {
            effective = name.Picture;
            date = name.Date;
        }
    }
    if (date) {
        double days = 0;
        if (!ReadDate(argv[0], settings, days)) {
            ResultText(context, ArgText(argv[0]));
            return;
        }
        ResultText(context, FormatDate(days, effective, settings));
        return;
    }
    if (!ReadNumber(argv[0], settings, number)) {
        ResultText(context, ArgText(argv[0]));
        return;
    }
    ResultText(context, FormatNumber(number, effective, settings));
}

// localtime_r fills a caller-owned struct, so concurrent calls share no static state; the pictures
// used give the same layout as stored dates.
std::string LocalNow(const char* picture) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, picture, &local);
    return buffer;
}

// The member pointer picks which field of the split date is returned, so Year, Month and Day share
// this body.
void DatePart(sqlite3_context* context, sqlite3_value* value, const char* name,
              int TDateParts::*part) {
    if (IsNullArg(value)) {
        sqlite3_result_null(context);
        return;
    }
    double days = 0;
    if (!ReadDate(value, Settings(context), days)) {
        ResultError(context,
                    std::string(name) + ": \"" + Shown(ArgText(value)) + "\" is not a date.");
        return;
    }
    sqlite3_result_int(context, Split(days).*part);
}

// A lone surrogate half cannot be cased by itself and stays as it is; a mapping that would need a
// surrogate pair is refused as well, so a text's length in code units never changes.
char16_t CaseOf(char16_t c, bool upper) {
    if (c >= 0xD800 && c <= 0xDFFF) {
        return c;
    }
    const auto changed =
        upper ? std::towupper(static_cast<wint_t>(c)) : std::towlower(static_cast<wint_t>(c));
    if (changed <= 0xFFFF && (changed < 0xD800 || changed > 0xDFFF)) {
        return static_cast<char16_t>(changed);
    }
    return c;
}

std::u16string Cased(std::u16string text, bool upper) {
    for (char16_t& c : text) {
        // ASCII letters are cased directly, without depending on the C library's locale.
        if (c < 0x80) {
            if (upper && c >= 'a' && c <= 'z') {
                c = static_cast<char16_t>(c - 32);
            } else if (!upper && c >= 'A' && c <= 'Z') {
                c = static_cast<char16_t>(c + 32);
            }
        } else {
            c = CaseOf(c, upper);
        }
    }
    return text;
}

// Val: the number at the start of a text, blanks anywhere ignored; 0 when there is none.
double Val(const std::string& text) {
    // Blanks are dropped everywhere before reading, so "1 2 3" reads as 123.
    std::string compact;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            compact += c;
        }
    }
    // "&H" starts a hexadecimal number, read for at most 16 digits (indices 2 to 17): "&HFF" gives
    // 255.
    if (compact.size() > 2 && compact[0] == '&' && (compact[1] | 0x20) == 'h') {
        long long value = 0;
        std::size_t k = 2;
        for (;
             k < compact.size() && std::isxdigit(static_cast<unsigned char>(compact[k])) && k < 18;
             ++k) {
            value = value * 16 + std::stoi(std::string(1, compact[k]), nullptr, 16);
        }
        return static_cast<double>(value);
    }
    std::size_t k = 0;
    if (k < compact.size() && (compact[k] == '+' || compact[k] == '-')) {
        ++k;
    }
    std::size_t digitsEnd = k;
    bool dot = false;
    // An optional sign, then digits with at most one dot; a second dot ends the number.
    while (digitsEnd < compact.size() &&
           ((compact[digitsEnd] >= '0' && compact[digitsEnd] <= '9') ||
            (compact[digitsEnd] == '.' && !dot))) {
        dot = dot || compact[digitsEnd] == '.';
        ++digitsEnd;
    }
    // An exponent written with e or d counts only when digits follow: "1.5D2x" becomes "1.5e2",
    // that is 150, while "12e" reads as 12.
    if (digitsEnd < compact.size() &&
        ((compact[digitsEnd] | 0x20) == 'e' || (compact[digitsEnd] | 0x20) == 'd')) {
        std::size_t e = digitsEnd + 1;
        if (e < compact.size() && (compact[e] == '+' || compact[e] == '-')) {
            ++e;
        }
        if (e < compact.size() && compact[e] >= '0' && compact[e] <= '9') {
            while (e < compact.size() && compact[e] >= '0' && compact[e] <= '9') {
                ++e;
            }
            std::string number = compact.substr(0, e);
            for (char& c : number) {
                if ((c | 0x20) == 'd') {
                    c = 'e';
                }
            }
            return std::strtod(number.c_str(), nullptr);
        }
    }
    const std::string number = compact.substr(0, digitsEnd);
    // A text with no digits at its start, or only a sign or dot, reads as 0.
    return number.empty() || number == "+" || number == "-" || number == "."
               ? 0.0
               : std::strtod(number.c_str(), nullptr);
}

void ResultNumber(sqlite3_context* context, double value) {
    // Whole values below 9e15 in magnitude are returned as integers, so Val("3") yields 3 and not
    // 3.0.
    if (value == std::floor(value) && std::fabs(value) < 9e15) {
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(value));
    } else {
        sqlite3_result_double(context, value);
    }
}

// Text of a value for joining and CStr: numbers in the general form, the rest as stored.
std::string ValueText(sqlite3_value* value, const TRegionalSettings& settings) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return std::to_string(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return GeneralNumber(sqlite3_value_double(value), settings);
        case SQLITE_NULL:
            return {};
        default:
            return ArgText(value);
    }
}

// The start is 1-based and a start past the end gives an empty text; a length past the end is
// clamped by substr, so Mid("abcdef", 3, 10) gives "cdef".
void Mid(sqlite3_context* c, int argc, sqlite3_value** v) {
    if (argc < 2 || argc > 3) {
        ResultError(c, "Mid takes a text, a start and an optional length.");
        return;
    }
    if (IsNullArg(v[0])) {
        sqlite3_result_null(c);
        return;
    }
    const std::u16string text = ArgWide(v[0]);
    const sqlite3_int64 start = sqlite3_value_int64(v[1]);
    if (start < 1) {
        ResultError(c, "Mid: the start " + std::to_string(start) + " is before the text.");
        return;
    }
    sqlite3_int64 length = static_cast<sqlite3_int64>(text.size());
    if (argc == 3) {
        length = sqlite3_value_int64(v[2]);
        if (length < 0) {
            ResultError(c, "Mid: the length " + std::to_string(length) + " is negative.");
            return;
        }
    }
    if (static_cast<std::size_t>(start) > text.size()) {
        ResultText(c, "");
        return;
    }
    ResultWide(c, std::u16string_view(text).substr(static_cast<std::size_t>(start - 1),
                                                   static_cast<std::size_t>(length)));
}

void InStr(sqlite3_context* c, int argc, sqlite3_value** v) {
    // InStr([start,] text, sought): the 1-based place of sought, letter case ignored; 0
    // when absent.
    if (argc < 2 || argc > 3) {
        ResultError(c, "InStr takes an optional start, a text and the text sought.");
        return;
    }
    sqlite3_int64 start = 1;
    int at = 0;
    // With three arguments the first is the start, and the text and the sought text move up one
    // place.
    if (argc == 3) {
        if (IsNullArg(v[0])) {
            ResultError(c, "InStr: the start is empty.");
            return;
        }
        start = sqlite3_value_int64(v[0]);
        at = 1;
        if (start < 1) {
            ResultError(c, "InStr: the start " + std::to_string(start) + " is before the text.");
            return;
        }
    }
    if (IsNullArg(v[at]) || IsNullArg(v[at + 1])) {
        sqlite3_result_null(c);
        return;
    }
    const std::u16string text = Cased(ArgWide(v[at]), false);
    const std::u16string sought = Cased(ArgWide(v[at + 1]), false);
    // An empty sought text may be found one past the end: InStr(4, "abc", "") finds it at index 3
    // and returns 4.
    if (static_cast<std::size_t>(start) > text.size() + (sought.empty() ? 1 : 0)) {
        sqlite3_result_int(c, 0);
        return;
    }
    const std::size_t found = text.find(sought, static_cast<std::size_t>(start - 1));
    sqlite3_result_int64(c,
                         found == std::u16string::npos ? 0 : static_cast<sqlite3_int64>(found + 1));
}

using TFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

struct TEntry {
    const char* Name;
    int Arguments;
    bool Deterministic;
    TFunction Function;
};

// SQLite tells functions apart by name and argument count, so Nz, InStr, Mid and Format each have
// two entries; -1 takes any count. Now, Date and Time read the clock and are not marked
// deterministic, so SQLite calls them anew each time.
const TEntry Functions[] = {
    {"Now", 0, false,
     [](sqlite3_context* c, int, sqlite3_value**) {
         ResultText(c, LocalNow("%Y-%m-%d %H:%M:%S"));
     }},
    {"Date", 0, false,
     [](sqlite3_context* c, int, sqlite3_value**) { ResultText(c, LocalNow("%Y-%m-%d")); }},
    {"Time", 0, false,
     [](sqlite3_context* c, int, sqlite3_value**) { ResultText(c, LocalNow("%H:%M:%S")); }},
    {"Year", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         DatePart(c, v[0], "Year", &TDateParts::Year);
     }},
    {"Month", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         DatePart(c, v[0], "Month", &TDateParts::Month);
     }},
    {"Day", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         DatePart(c, v[0], "Day", &TDateParts::Day);
     }},
    {"Nz", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         if (IsNullArg(v[0])) {
             // One-argument Nz turns Null into an empty text.
             ResultText(c, "");
         } else {
             sqlite3_result_value(c, v[0]);
         }
     }},
    {"Nz", 2, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         sqlite3_result_value(c, IsNullArg(v[0]) ? v[1] : v[0]);
     }},
    {"Len", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         if (IsNullArg(v[0])) {
             sqlite3_result_null(c);
         } else {
             // Counts the UTF-16 code units of the value's text form, so 3.5 counts as 3 whatever
             // the decimal separator.
             sqlite3_result_int64(
                 c, static_cast<sqlite3_int64>(Utf8ToUtf16(ValueText(v[0], Settings(c))).size()));
         }
     }},
    {"access_left", 2, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         if (IsNullArg(v[0])) {
             sqlite3_result_null(c);
             return;
         }
         const std::u16string text = ArgWide(v[0]);
         const sqlite3_int64 n = sqlite3_value_int64(v[1]);
         if (n < 0) {
             ResultError(c, "Left: the length " + std::to_string(n) + " is negative.");
             return;
         }
         ResultWide(c, std::u16string_view(text).substr(0, static_cast<std::size_t>(n)));
     }},
    {"access_right", 2, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         if (IsNullArg(v[0])) {
             sqlite3_result_null(c);
             return;
         }
         const std::u16string text = ArgWide(v[0]);
         const sqlite3_int64 n = sqlite3_value_int64(v[1]);
         if (n < 0) {
             ResultError(c, "Right: the length " + std::to_string(n) + " is negative.");
             return;
         }
         // A length beyond the text's size returns the whole text.
         const std::size_t take = std::min(text.size(), static_cast<std::size_t>(n));
         ResultWide(c, std::u16string_view(text).substr(text.size() - take));
     }},

    {"UCase", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         if (IsNullArg(v[0])) {
             sqlite3_result_null(c);
         } else {
             ResultWide(c, Cased(ArgWide(v[0]), true));
         }
     }},
    {"LCase", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         if (IsNullArg(v[0])) {
             sqlite3_result_null(c);
         } else {
             ResultWide(c, Cased(ArgWide(v[0]), false));
         }
     }},
    {"InStr", 2, true, &InStr},
    {"InStr", 3, true, &InStr},
    {"Mid", 2, true, &Mid},
    {"Mid", 3, true, &Mid},

    {"Val", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         if (IsNullArg(v[0])) {
             ResultError(c, "Val: the value is empty (Null).");
             return;
         }
         if (sqlite3_value_type(v[0]) == SQLITE_INTEGER ||
             sqlite3_value_type(v[0]) == SQLITE_FLOAT) {
             sqlite3_result_value(c, v[0]);
             return;
         }
         ResultNumber(c, Val(ArgText(v[0])));
     }},
    {"CStr", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         if (IsNullArg(v[0])) {
             ResultError(c, "CStr: the value is empty (Null).");
             return;
         }
         ResultText(c, ValueText(v[0], Settings(c)));
     }},
    {"CLng", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         double number = 0;
         if (IsNullArg(v[0]) || !ReadNumber(v[0], Settings(c), number)) {
             ResultError(c, "CLng: \"" + Shown(ArgText(v[0])) + "\" is not a number.");
             return;
         }
         // nearbyint follows the current rounding mode; under the default, halves go to the even
         // neighbour, so 2.5 gives 2 and 3.5 gives 4.
         const double rounded = std::nearbyint(number);
         if (rounded < -2147483648.0 || rounded > 2147483647.0) {
             ResultError(c, "CLng: " + Shown(ArgText(v[0])) + " is outside the range of a Long.");
             return;
         }
         sqlite3_result_int64(c, static_cast<sqlite3_int64>(rounded));
     }},
    {"CDbl", 1, true,
     [](sqlite3_context* c, int, sqlite3_value** v) {
         double number = 0;
         if (IsNullArg(v[0]) || !ReadNumber(v[0], Settings(c), number)) {
             ResultError(c, "CDbl: \"" + Shown(ArgText(v[0])) + "\" is not a number.");
             return;
         }
         sqlite3_result_double(c, number);
     }},
    {"Format", 1, true, &FormatFunction},
    {"Format", 2, true, &FormatFunction},
    {"access_concat", -1, true,
     [](sqlite3_context* c, int argc, sqlite3_value** v) {
         // "a & b & c": null counts as an empty text; all null gives null.
         std::string out;
         bool any = false;
         // Null arguments add nothing: "a" & Null gives "a", while all-Null arguments give Null.
         for (int k = 0; k < argc; ++k) {
             if (!IsNullArg(v[k])) {
                 any = true;
                 out += ValueText(v[k], Settings(c));
             }
         }
         if (any) {
             ResultText(c, out);
         } else {
             sqlite3_result_null(c);
         }
     }},
};

}  // namespace

void RegisterAccessFunctions(sqlite3* db, const TConnection& connection) {
    for (const TEntry& entry : Functions) {
        const int flags = SQLITE_UTF8 | (entry.Deterministic ? SQLITE_DETERMINISTIC : 0);
        // Only a pointer to the connection is kept, so the connection has to stay alive as long as
        // the database can run these functions.
        sqlite3_create_function_v2(db, entry.Name, entry.Arguments, flags,
                                   const_cast<TConnection*>(&connection), entry.Function, nullptr,
                                   nullptr, nullptr);
    }
}

}  // namespace tavrio
