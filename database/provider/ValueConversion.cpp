#include "database/provider/ValueConversion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// ---- messages ----

std::string Shown(std::string_view value) {
    constexpr std::size_t limit = 100;
    if (value.size() <= limit) {
        return std::string(value);
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
        --cut;  // keep whole UTF-8 sequences
    }
    return std::string(value.substr(0, cut)) + "...";
}

[[noreturn]] void Refuse(std::string_view fieldName, const TColumnType& type,
                         std::string_view value, std::string_view why) {
    std::string message = "The field \"" + std::string(fieldName) + "\"";
    const std::string typeName = type.TypeName();
    if (!typeName.empty()) {
        message += " (" + typeName + ")";
    }
    message += " cannot take the value \"" + Shown(value) + "\": " + std::string(why) + ".";
    throw TException(message);
}

// ---- text helpers ----

bool IsBlank(char16_t c) {
    return c <= 0x20 || c == 0x7F || c == 0xA0 || c == 0x202F || c == 0x2007 || c == 0xFEFF;
}

std::u16string_view TrimBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view TrimAscii(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.size() >= prefix.size() &&
           SameText(text.substr(0, prefix.size()), prefix);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// ---- numbers ----

// A decimal number: (-1)^Negative x Digits x 10^Exponent, Digits without leading zeros ("" is 0).
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    long Exponent = 0;
};

// Blanks that regional settings use as thousands separators, all read as one.
bool IsSpaceSeparator(std::string_view sep) {
    return sep == " " || sep == "\xC2\xA0" || sep == "\xE2\x80\xAF";
}

std::size_t SpaceSeparatorAt(std::string_view text, std::size_t i) {
    if (text.compare(i, 1, " ") == 0) {
        return 1;
    }
    if (text.compare(i, 2, "\xC2\xA0") == 0) {
        return 2;
    }
    if (text.compare(i, 3, "\xE2\x80\xAF") == 0) {
        return 3;
    }
    return 0;
}

constexpr std::string_view CurrencySymbols[] = {"$",
                                                "\xE2\x82\xAC",
                                                "\xC2\xA3",
                                                "\xC2\xA5",
                                                "\xE2\x82\xBD",
                                                "\xE2\x82\xB9",
                                                "\xE2\x82\xA9",
                                                "\xE2\x82\xBA",
                                                "\xE2\x82\xB4",
                                                "\xE2\x82\xAA"};

// Removes one currency symbol at the front or back; true when it did.
bool StripCurrency(std::string_view& text) {
    auto plain = [](char c) { return c != '$' && static_cast<unsigned char>(c) < 0x80; };
    if (text.empty() || (plain(text.front()) && plain(text.back()))) {
        return false;
    }
    for (std::string_view symbol : CurrencySymbols) {
        if (text.size() > symbol.size() && text.substr(0, symbol.size()) == symbol) {
            text = TrimAscii(text.substr(symbol.size()));
            return true;
        }
        if (text.size() > symbol.size() && text.substr(text.size() - symbol.size()) == symbol) {
            text = TrimAscii(text.substr(0, text.size() - symbol.size()));
            return true;
        }
    }
    return false;
}

// Reads a number in the regional style; false when the text is not one.
bool ParseNumber(std::string_view text, const TRegionalSettings& settings, TDecimal& out) {
    text = TrimAscii(text);
    bool negative = false;
    bool percent = false;
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = TrimAscii(text.substr(1, text.size() - 2));
    }
    if (!text.empty() && text.back() == '%') {
        percent = true;
        text = TrimAscii(text.substr(0, text.size() - 1));
    }
    bool currency = StripCurrency(text);
    auto takeSign = [&]() -> bool {
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            if (text.front() == '-') {
                if (negative) {
                    return false;
                }
                negative = true;
            }
            text = TrimAscii(text.substr(1));
            return true;
        }
        if (!text.empty() && text.back() == '-' && text.size() > 1) {
            if (negative) {
                return false;
            }
            negative = true;
            text = TrimAscii(text.substr(0, text.size() - 1));
            return true;
        }
        return true;
    };
    if (!takeSign()) {
        return false;
    }
    if (!currency) {
        currency = StripCurrency(text);
        if (currency && !negative && !takeSign()) {
            return false;
        }
    }
    if (!percent && !text.empty() && text.back() == '%') {
        percent = true;
        text = TrimAscii(text.substr(0, text.size() - 1));
    }
    const std::string& dec =
        settings.DecimalSeparator.empty() ? std::string(".") : settings.DecimalSeparator;
    const std::string& thou = settings.ThousandSeparator;
    const bool spaceThousands = IsSpaceSeparator(thou);

    std::string digits;
    long exponent = 0;
    std::size_t i = 0;
    int groupDigits = -1;  // digits since the last thousands separator; -1 before any
    bool anyDigit = false;
    bool seenDecimal = false;
    while (i < text.size()) {
        const char c = text[i];
        if (IsDigit(c)) {
            anyDigit = true;
            if (!(digits.empty() && c == '0')) {
                digits += c;
            }
            if (seenDecimal) {
                --exponent;
            } else if (groupDigits >= 0) {
                ++groupDigits;
            }
            ++i;
            continue;
        }
        if (!seenDecimal && text.compare(i, dec.size(), dec) == 0) {
            if (groupDigits >= 0 && groupDigits != 3) {
                return false;
            }
            seenDecimal = true;
            groupDigits = -1;
            i += dec.size();
            continue;
        }
        std::size_t sepLength = 0;
        if (!thou.empty() && text.compare(i, thou.size(), thou) == 0) {
            sepLength = thou.size();
        } else if (spaceThousands) {
            sepLength = SpaceSeparatorAt(text, i);
        }
        if (!seenDecimal && sepLength > 0 && anyDigit) {
            if (groupDigits >= 0 && groupDigits != 3) {
                return false;
            }
            groupDigits = 0;
            i += sepLength;
            continue;
        }
        break;
    }
    if (!anyDigit || (groupDigits >= 0 && groupDigits != 3)) {
        return false;
    }
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') {
            return false;
        }
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        if (i == text.size()) {
            return false;
        }
        long e = 0;
        for (; i < text.size(); ++i) {
            if (!IsDigit(text[i])) {
                return false;
            }
            if (e < 100000) {
                e = e * 10 + (text[i] - '0');
            }
        }
        exponent += expNegative ? -e : e;
    }
    if (percent) {
        exponent -= 2;
    }
    // Trailing zeros of the digits move into the exponent.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    out.Negative = negative && !digits.empty();
    out.Exponent = digits.empty() ? 0 : exponent;
    out.Digits = std::move(digits);
    return true;
}

// Rounds to `scale` decimals, half to even. The result has Exponent >= -scale.
TDecimal RoundToScale(const TDecimal& value, int scale) {
    TDecimal out = value;
    if (value.Digits.empty() || value.Exponent >= -scale) {
        return out;
    }
    // Digits to drop from the end.
    const long drop = -scale - value.Exponent;
    const long keep = static_cast<long>(value.Digits.size()) - drop;
    out.Exponent = -scale;
    if (keep < 0) {
        out.Digits.clear();
        out.Negative = false;
        out.Exponent = 0;
        return out;
    }
    std::string kept = value.Digits.substr(0, static_cast<std::size_t>(keep));
    const std::string_view dropped =
        std::string_view(value.Digits).substr(static_cast<std::size_t>(keep));
    bool up = false;
    if (dropped[0] > '5') {
        up = true;
    } else if (dropped[0] == '5') {
        bool rest = dropped.find_first_not_of('0', 1) != std::string_view::npos;
        if (rest) {
            up = true;
        } else {
            const int last = kept.empty() ? 0 : kept.back() - '0';
            up = (last % 2) == 1;
        }
    }
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
            kept[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[static_cast<std::size_t>(i)];
        }
    }
    std::size_t first = kept.find_first_not_of('0');
    if (first == std::string::npos) {
        out.Digits.clear();
        out.Negative = false;
        out.Exponent = 0;
        return out;
    }
    out.Digits = kept.substr(first);
    while (!out.Digits.empty() && out.Digits.back() == '0') {
        out.Digits.pop_back();
        ++out.Exponent;
    }
    return out;
}

// The integer of a value with Exponent >= 0; false when it does not fit 64 bits.
bool ToInt64(const TDecimal& value, std::int64_t& out) {
    if (value.Digits.empty()) {
        out = 0;
        return true;
    }
    if (value.Exponent < 0 || static_cast<long>(value.Digits.size()) + value.Exponent > 19) {
        return false;
    }
    unsigned long long magnitude = 0;
    for (char c : value.Digits) {
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    }
    for (long e = 0; e < value.Exponent; ++e) {
        if (magnitude > std::numeric_limits<unsigned long long>::max() / 10) {
            return false;
        }
        magnitude *= 10;
    }
    const unsigned long long limit =
        value.Negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    if (magnitude > limit) {
        return false;
    }
    out = value.Negative ? static_cast<std::int64_t>(0 - magnitude)
                         : static_cast<std::int64_t>(magnitude);
    return true;
}

bool ToDouble(const TDecimal& value, double& out) {
    if (value.Digits.empty()) {
        out = 0;
        return true;
    }
    // Exact in one step: a mantissa below 2^53 times or over an exactly held power of ten.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (value.Digits.size() <= 15 && value.Exponent >= -22 && value.Exponent <= 22) {
        std::uint64_t mantissa = 0;
        for (char c : value.Digits) {
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        }
        double result = static_cast<double>(mantissa);
        if (value.Exponent >= 0) {
            result *= powers[value.Exponent];
        } else {
            result /= powers[-value.Exponent];
        }
        out = value.Negative ? -result : result;
        return true;
    }
    std::string text = value.Negative ? "-" : "";
    text += value.Digits;
    text += 'e';
    text += std::to_string(value.Exponent);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large does not fit.
        if (value.Exponent < 0) {
            out = 0;
            return true;
        }
        return false;
    }
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Plain decimal text of a value ("-12.5", "0.0001", "120").
std::string DecimalText(const TDecimal& value) {
    if (value.Digits.empty()) {
        return "0";
    }
    std::string out = value.Negative ? "-" : "";
    const long length = static_cast<long>(value.Digits.size());
    if (value.Exponent >= 0) {
        out += value.Digits;
        out.append(static_cast<std::size_t>(value.Exponent), '0');
    } else if (-value.Exponent < length) {
        const auto point = static_cast<std::size_t>(length + value.Exponent);
        out += value.Digits.substr(0, point);
        out += '.';
        out += value.Digits.substr(point);
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-value.Exponent - length), '0');
        out += value.Digits;
    }
    return out;
}

// Digits before the decimal point.
long IntegerDigits(const TDecimal& value) {
    if (value.Digits.empty()) {
        return 0;
    }
    return std::max(0L, static_cast<long>(value.Digits.size()) + value.Exponent);
}

TStoredValue ConvertInteger(std::string_view text, const TColumnType& type,
                            const TRegionalSettings& settings, std::string_view fieldName,
                            std::int64_t low, std::int64_t high) {
    TDecimal number;
    if (!ParseNumber(text, settings, number)) {
        Refuse(fieldName, type, text, "it is not a number");
    }
    std::int64_t value = 0;
    if (!ToInt64(RoundToScale(number, 0), value) || value < low || value > high) {
        Refuse(fieldName, type, text,
               "it is outside " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

// ---- dates ----

bool IsLeap(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(long year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 (proleptic Gregorian), after H. Hinnant's civil calendar algorithms.
long DaysFromCivil(long y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, long& y, int& m, int& d) {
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

struct TDateParts {
    long Year = 1899;
    int Month = 12;
    int Day = 30;
    long Seconds = 0;  // of the day, rounded
    bool HasDate = false;
    bool HasTime = false;
};

// "YYYY-MM-DD HH:MM:SS" (years 0 to 9999).
std::string FormatParts(long year, int month, int day, long seconds) {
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

class TDateScanner {
public:
    explicit TDateScanner(std::string_view text) : FText(text) {}

    void SkipBlanks() {
        while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= 0x20) {
            ++FPos;
        }
    }
    bool AtEnd() const { return FPos >= FText.size(); }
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
    if (!scanner.Number(hour, length, 2) || !takeTimeSeparator() ||
        !scanner.Number(minute, length, 2) || length != 2) {
        scanner.SetPos(start);
        return false;
    }
    const std::size_t afterMinutes = scanner.Pos();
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
    parts.Seconds = hour * 3600 + minute * 60 + second + (fraction >= 0.5 ? 1 : 0);
    parts.HasTime = true;
    return true;
}

bool ParseDate(std::string_view text, const TRegionalSettings& settings, std::string& stored) {
    TDateScanner scanner(TrimAscii(text));
    TDateParts parts;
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
        if (year > 9999) {
            return false;
        }
    }
    stored = FormatParts(year, month, day, seconds);
    return true;
}

bool ParseYesNo(std::string_view text, const TRegionalSettings& settings, std::int64_t& value) {
    text = TrimAscii(text);
    static constexpr std::string_view yes[] = {"yes", "true", "on"};
    static constexpr std::string_view no[] = {"no", "false", "off"};
    for (std::string_view word : yes) {
        if (SameText(text, word)) {
            value = -1;
            return true;
        }
    }
    for (std::string_view word : no) {
        if (SameText(text, word)) {
            value = 0;
            return true;
        }
    }
    TDecimal number;
    if (ParseNumber(text, settings, number)) {
        value = number.Digits.empty() ? 0 : -1;
        return true;
    }
    return false;
}

}  // namespace

TStoredValue ConvertText(std::u16string_view text, const TColumnType& type,
                         const TRegionalSettings& settings, std::string_view fieldName) {
    switch (type.Type) {
        case TAccessType::Text: {
            if (type.Size > 0 && text.size() > static_cast<std::size_t>(type.Size)) {
                Refuse(fieldName, type, Utf16ToUtf8(text),
                       "it is longer than " + std::to_string(type.Size) + " characters");
            }
            return Utf16ToUtf8(text);
        }
        case TAccessType::Memo:
        case TAccessType::Any:
            return Utf16ToUtf8(text);
        case TAccessType::Binary: {
            std::string bytes = Utf16ToUtf8(text);
            if (type.Size > 0 && bytes.size() > static_cast<std::size_t>(type.Size)) {
                Refuse(fieldName, type, bytes,
                       "it is longer than " + std::to_string(type.Size) + " bytes");
            }
            return bytes;
        }
        default:
            break;
    }
    const std::u16string_view trimmed = TrimBlanks(text);
    if (trimmed.empty()) {
        return TStoredNull{};
    }
    // Numbers and dates are short and mostly ASCII: read them from the stack.
    char ascii[64];
    std::string wide;
    std::string_view value;
    bool isAscii = trimmed.size() <= sizeof ascii;
    for (std::size_t i = 0; isAscii && i < trimmed.size(); ++i) {
        isAscii = trimmed[i] < 0x80;
        ascii[i] = static_cast<char>(trimmed[i]);
    }
    if (isAscii) {
        value = std::string_view(ascii, trimmed.size());
    } else {
        wide = Utf16ToUtf8(trimmed);
        value = wide;
    }
    switch (type.Type) {
        case TAccessType::Byte:
            return ConvertInteger(value, type, settings, fieldName, 0, 255);
        case TAccessType::Short:
            return ConvertInteger(value, type, settings, fieldName, -32768, 32767);
        case TAccessType::Long:
        case TAccessType::Counter:
            return ConvertInteger(value, type, settings, fieldName, -2147483648LL, 2147483647LL);
        case TAccessType::BigInt:
            return ConvertInteger(value, type, settings, fieldName,
                                  std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::max());
        case TAccessType::Single:
        case TAccessType::Double: {
            TDecimal number;
            if (!ParseNumber(value, settings, number)) {
                Refuse(fieldName, type, value, "it is not a number");
            }
            double result = 0;
            const double limit = type.Type == TAccessType::Single
                                     ? static_cast<double>(std::numeric_limits<float>::max())
                                     : std::numeric_limits<double>::max();
            if (!ToDouble(number, result) || std::fabs(result) > limit) {
                Refuse(fieldName, type, value, "it is too large for the field");
            }
            return result;
        }
        case TAccessType::Currency:
        case TAccessType::Decimal: {
            TDecimal number;
            if (!ParseNumber(value, settings, number)) {
                Refuse(fieldName, type, value, "it is not a number");
            }
            const bool currency = type.Type == TAccessType::Currency;
            const int scale = currency ? 4 : type.Scale;
            const TDecimal rounded = RoundToScale(number, scale);
            const long maxIntegerDigits = currency ? 15 : type.Precision - type.Scale;
            if (IntegerDigits(rounded) > maxIntegerDigits) {
                Refuse(fieldName, type, value,
                       "it has more than " + std::to_string(maxIntegerDigits) +
                           " digits before the decimal point");
            }
            if (!currency && scale == 0) {
                std::int64_t integer = 0;
                if (ToInt64(rounded, integer)) {
                    return integer;
                }
            }
            if (rounded.Digits.size() <= 15) {
                double result = 0;
                ToDouble(rounded, result);
                return result;
            }
            return DecimalText(rounded);
        }
        case TAccessType::DateTime: {
            std::string stored;
            if (!ParseDate(value, settings, stored)) {
                Refuse(fieldName, type, value,
                       "it is not a date or time (" + settings.ShortDateFormat +
                           " or yyyy-mm-dd, with an optional time)");
            }
            return stored;
        }
        case TAccessType::YesNo: {
            std::int64_t flag = 0;
            if (!ParseYesNo(value, settings, flag)) {
                Refuse(fieldName, type, value, "it is not Yes/No, True/False, On/Off or a number");
            }
            return flag;
        }
        default:
            return std::string(value);
    }
}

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
    days = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
    return true;
}

std::string FormatStoredDate(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3000000.0) {
        return "";
    }
    double whole = std::trunc(days);
    long seconds = std::lround(std::fabs(days - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += days >= 0 ? 1 : -1;
    }
    long year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(static_cast<long>(whole) + DayZero, year, month, day);
    return FormatParts(year, month, day, seconds);
}

}  // namespace tavrio
