/*
 * Turns the text forms found in package XML into values: wide strings with the _xHHHH_ escapes
 * decoded, unsigned integers, cell numbers, ISO 8601 dates as day serials, and XML booleans. The
 * parsers return an empty optional instead of raising. The two number parsers try a cheap
 * digits-only path before trimming blanks and parsing fully. Date serials count days from the
 * epoch of the chosen system, with the time of day as the fraction.
 */
#include "input/xlsx/PackageText.h"

#include <charconv>
#include <cmath>

#include "input/xls/ExcelDateTime.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// Value of one hexadecimal digit in either letter case, or -1.
int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Strips space, tab, line feed and carriage return from both ends; other blanks stay.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads exactly `count` decimal digits and consumes them only on success. On failure `text` is
// untouched, but `value` may hold a partial result.
bool ReadDigits(std::string_view& text, std::size_t count, int& value) {
    if (text.size() < count) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return true;
}

// Days from 1 January 1 (proleptic Gregorian) to the date.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Counts years from March so that the leap day falls at the end of a year. Only differences
    // between its results are used, so its starting point cancels out.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

void AppendPackageText(std::u16string& out, std::string_view utf8) {
    const std::size_t start = out.size();
    bool ascii = true;
    bool escapes = false;
    // One scan decides whether the bytes can be widened one by one and whether an escape could
    // occur at all.
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
        } else if (c == '_') {
            escapes = true;
        }
    }
    if (ascii) {
        out.append(utf8.begin(), utf8.end());
    } else {
        out += Utf8ToUtf16(utf8);
    }
    if (!escapes) {
        return;
    }
    // "_xHHHH_" stands for the code unit HHHH.
    std::size_t write = start;
    // Decodes in place from `start` only, leaving earlier contents of `out` untouched. `write`
    // never passes `read`, since each 7-unit escape yields 1 unit. For example "a_x000D_b" becomes
    // a, carriage return, b, while "_x00G1_" is copied as it stands.
    for (std::size_t read = start; read < out.size();) {
        if (out[read] == u'_' && read + 6 < out.size() && out[read + 1] == u'x' &&
            out[read + 6] == u'_') {
            int value = 0;
            bool hex = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int digit = HexDigit(out[read + k]);
                if (digit < 0) {
                    hex = false;
                    break;
                }
                value = value * 16 + digit;
            }
            if (hex) {
                out[write++] = static_cast<char16_t>(value);
                read += 7;
                continue;
            }
        }
        out[write++] = out[read++];
    }
    out.resize(write);
}

std::u16string DecodePackageText(std::string_view utf8) {
    std::u16string out;
    AppendPackageText(out, utf8);
    return out;
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t limit) {
    // Fast path: at most 9 digits cannot overflow 64 bits. An all-digit text above `limit` is
    // refused here, without the slower path.
    if (!text.empty() && text.size() <= 9) {
        std::uint64_t value = 0;
        std::size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        }
        if (i == text.size()) {
            return value <= limit ? std::optional<std::uint64_t>(value) : std::nullopt;
        }
    }
    text = Trim(text);
    // std::from_chars takes no leading plus sign, so one is dropped after trimming.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > limit) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseCellNumber(std::string_view text) {
    // Whole numbers of up to 15 digits, the most common values, are exact without a parse.
    if (!text.empty() && text.size() <= 15) {
        std::size_t i = text[0] == '-' ? 1 : 0;
        std::int64_t whole = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            whole = whole * 10 + (text[i] - '0');
        }
        // Every character must be consumed, and a lone "-" is refused; "-12" gives -12.0. Fifteen
        // characters keep `whole` below 10^15, within the integers a double holds exactly.
        if (i == text.size() && (text[0] != '-' || text.size() > 1)) {
            return text[0] == '-' ? -static_cast<double>(whole) : static_cast<double>(whole);
        }
    }
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Only digits, signs, points and exponents: from_chars also reads "inf" and "nan".
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflowing text such as "1e999" fails here.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseIsoDateSerial(std::string_view text, bool date1904) {
    text = Trim(text);
    double days = 0;
    bool hasDate = false;
    // A date part is recognized only by its length and the hyphen at position 4; otherwise the
    // whole text is taken as a time.
    if (text.size() >= 10 && text[4] == '-') {
        int year = 0;
        int month = 0;
        int day = 0;
        std::string_view rest = text;
        if (!ReadDigits(rest, 4, year) || rest.empty() || rest[0] != '-') {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        if (!ReadDigits(rest, 2, month) || rest.empty() || rest[0] != '-') {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        if (!ReadDigits(rest, 2, day)) {
            return std::nullopt;
        }
        // Days per month with February at 28; a leap year adds one, so "2023-02-29" is refused.
        static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (month < 1 || month > 12 || day < 1 ||
            day > kMonthDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0)) {
            return std::nullopt;
        }
        // Serial 0 is 30 December 1899 in the 1900 system and 1 January 1904 in the 1904 system.
        const std::int64_t base =
            date1904 ? DaysFromCivil(1904, 1, 1) : DaysFromCivil(1899, 12, 30);
        days = static_cast<double>(DaysFromCivil(year, month, day) - base);
        // The 1900 system counts a 29 February 1900 that never was.
        if (!date1904 && days < 61 && days >= 1) {
            days -= 1;
        }
        if (days < 0 || (!date1904 && year < 1900)) {
            return std::nullopt;
        }
        hasDate = true;
        text = rest;
        // After the date only a separator, a lone "Z" or the end may follow.
        if (!text.empty() && (text[0] == 'T' || text[0] == ' ')) {
            text.remove_prefix(1);
        } else if (!text.empty() && text != "Z") {
            return std::nullopt;
        }
    }
    if (!text.empty() && text != "Z") {
        int hour = 0;
        int minute = 0;
        int second = 0;
        std::string_view rest = text;
        if (!ReadDigits(rest, 2, hour) || rest.empty() || rest[0] != ':') {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        if (!ReadDigits(rest, 2, minute)) {
            return std::nullopt;
        }
        double fraction = 0;
        if (!rest.empty() && rest[0] == ':') {
            rest.remove_prefix(1);
            if (!ReadDigits(rest, 2, second)) {
                return std::nullopt;
            }
            if (!rest.empty() && rest[0] == '.') {
                rest.remove_prefix(1);
                double scale = 0.1;
                while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
                    fraction += (rest[0] - '0') * scale;
                    scale /= 10;
                    rest.remove_prefix(1);
                }
            }
        }
        if (!rest.empty() && rest != "Z") {
            return std::nullopt;
        }
        // Hours may run from 0 to 24, minutes and seconds from 0 to 59; the fraction of a second
        // may have any number of digits.
        if (hour > 24 || minute > 59 || second > 59) {
            return std::nullopt;
        }
        // The time adds the fraction of a day: "13:45:00.5" gives 49500.5 / 86400, about 0.572922.
        days += (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
    } else if (!hasDate) {
        return std::nullopt;
    }
    if (days >= kExcelSerialLimit) {
        return std::nullopt;
    }
    return days;
}

bool IsXmlTrue(const char* value) {
    if (value == nullptr) {
        return false;
    }
    // Surrounding whitespace is ignored; "True" or "yes" read as false.
    const std::string_view text = Trim(value);
    return text == "1" || text == "true";
}

}  // namespace tavrio
