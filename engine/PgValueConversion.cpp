/*
 * Converts spreadsheet cell contents into the text parameters PostgreSQL reads for a field's type.
 * Text cells go through FromText, which refuses NUL, trims blanks and dispatches by TPgTypeKind to
 * IntegerText, IsNumberText, BooleanText or DateFromText. Date cells go through FromSerial, which
 * turns a serial into calendar fields with SerialToDateTime and the civil-day helpers, and number
 * cells through FromNumber, which formats the double and reuses IntegerText for integer kinds.
 * Every failure is a TException whose message starts with FieldPrefix, so the caller can report it
 * as it stands. The only state is the workbook's date system, read by SerialToDateTime.
 */
#include "engine/PgValueConversion.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "database/PgSqlNames.h"
#include "platform/Exception.h"
#include "platform/NameValueList.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"
#include "platform/TextTrim.h"

namespace tavrio {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back (H. Hinnant's
// civil calendar algorithms).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Counting years from March puts the leap day at the end of the year. Worked: 1970-01-01 gives
    // y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    // Integer division truncates toward zero, so negative years are shifted down by 399 to floor
    // the era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: CivilFromDays(0) gives 1970, 1, 1. Years come out as int, which
// SerialToDateTime's range check keeps small.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// The prefix every conversion error starts with, as Field + the quoted name + ": ", so the value's
// own message can follow in lower case.
std::string FieldPrefix(std::string_view field) {
    return "Field " + QuotedValue(field) + ": ";
}

// A message of a lower layer behind the field's name, its first letter made small.
std::string WithField(std::string_view field, std::string message) {
    // Messages such as SerialToDateTime's start with a capital letter ("The serial date ...");
    // lowering it lets them read on after the prefix.
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') {
        message[0] = static_cast<char>(message[0] - 'A' + 'a');
    }
    return FieldPrefix(field) + message;
}

// Only called for integer kinds; anything that is neither smallint nor integer is reported with
// the bigint range.
const char* RangeOf(TPgTypeKind kind) {
    switch (kind) {
        case TPgTypeKind::SmallInt:
            return "smallint (-32768 to 32767)";
        case TPgTypeKind::Integer:
            return "integer (-2147483648 to 2147483647)";
        default:
            return "bigint (-9223372036854775808 to 9223372036854775807)";
    }
}

// Raises TException with the field prefix for any text that does not read; returns the ISO text,
// with the time of day only for non-date kinds.
std::string DateFromText(std::string_view field, TPgTypeKind kind, std::string_view text,
                         std::string_view dateFormat) {
    TPgDateTime value;
    try {
        if (!dateFormat.empty()) {
            value = TPgDateFormatParser::Parse(text, dateFormat);
        } else {
            bool read = false;
            // Tried longest first and the first form that reads is kept, so "2024-05-01 13:45" is
            // read by the HH24:MI form.
            for (const char* iso : {"YYYY-MM-DD HH24:MI:SS", "YYYY-MM-DD HH24:MI", "YYYY-MM-DD"}) {
                try {
                    value = TPgDateFormatParser::Parse(text, iso);
                    read = true;
                    break;
                } catch (const TException&) {
                }
            }
            if (!read) {
                throw TException("the value " + QuotedValue(text) +
                                 " is not a date of the form YYYY-MM-DD [HH24:MI[:SS]]; choose "
                                 "the field's date format");
            }
        }
    } catch (const TException& e) {
        // Catches both the parser's error and the one above so each gets the field prefix exactly
        // once.
        throw TException(WithField(field, e.what()));
    }
    return value.IsoText(kind != TPgTypeKind::Date);
}

}  // namespace

// Examples: "+1.2E-3", ".5" and "5." are numbers; ".", "1e", "1.2.3" and "" are not. A second "."
// ends the digits loop and then fails the final length test.
bool TPgValueConversion::IsNumberText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    // An exponent must have at least one digit after its optional sign.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        if (i == start) {
            return false;
        }
    }
    return i == text.size();
}

// Accepts digits with an optional sign and a "." followed only by zeros; "12." is whole too.
// Examples: "-007.00" gives "-7", "-0" gives "0", "40000" as SmallInt gives nothing.
std::optional<std::string> TPgValueConversion::IntegerText(std::string_view text,
                                                           TPgTypeKind kind) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        ++i;
    }
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    std::string_view digits = text.substr(start, i - start);
    if (digits.empty()) {
        return std::nullopt;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] == '0') {
            ++i;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    // Leading zeros are dropped but one is kept, so "000" becomes "0", which also keeps "-000"
    // from turning into "-0".
    while (digits.size() > 1 && digits[0] == '0') {
        digits.remove_prefix(1);
    }
    std::string number = negative && digits != "0" ? "-" : "";
    number.append(digits);
    std::int64_t value = 0;
    // from_chars fails with result_out_of_range beyond int64, so a 20-digit text gives nothing for
    // every kind, including bigint and Numeric.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) {
        return std::nullopt;
    }
    if (kind == TPgTypeKind::SmallInt && (value < std::numeric_limits<std::int16_t>::min() ||
                                          value > std::numeric_limits<std::int16_t>::max())) {
        return std::nullopt;
    }
    if (kind == TPgTypeKind::Integer && (value < std::numeric_limits<std::int32_t>::min() ||
                                         value > std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::string> TPgValueConversion::BooleanText(std::string_view text) {
    // SameTextAscii ignores the case of a to z, so "yes" and "Yes" both give true.
    for (const char* word : {"TRUE", "YES", "1", "-1"}) {
        if (SameTextAscii(text, word)) {
            return "true";
        }
    }
    for (const char* word : {"FALSE", "NO", "0"}) {
        if (SameTextAscii(text, word)) {
            return "false";
        }
    }
    return std::nullopt;
}

std::string TPgValueConversion::FromText(std::string_view field, std::string_view fieldType,
                                         std::u16string_view text,
                                         std::string_view dateFormat) const {
    return FromText(field, fieldType, PgTypeKind(fieldType), text, dateFormat);
}

// The unnamed fieldType parameter is not used here; the kind alone decides.
std::string TPgValueConversion::FromText(std::string_view field, std::string_view,
                                         TPgTypeKind kind, std::u16string_view text,
                                         std::string_view dateFormat) const {
    const std::string utf8 = Utf16ToUtf8(text);
    // Checked on the untrimmed UTF-8 before any type is considered, so a NUL is refused for text
    // fields too.
    if (utf8.find('\0') != std::string::npos) {
        throw TException(FieldPrefix(field) + "the value " + PgShownValue(utf8) +
                         " holds a NUL character, which PostgreSQL cannot store");
    }
    // Integer, number, boolean, date and time values are read trimmed; text and other types keep
    // the blanks around them.
    const std::string_view trimmed = Trimmed(std::string_view(utf8));
    if (IsPgIntegerKind(kind)) {
        if (std::optional<std::string> number = IntegerText(trimmed, kind)) {
            return *number;
        }
        // Chooses the message: "40000" for a smallint passes the Numeric-kind test and is reported
        // out of range, "12.5" fails both tests and is reported not whole.
        const bool whole =
            IntegerText(trimmed, TPgTypeKind::Numeric).has_value() ||
            (IsNumberText(trimmed) && trimmed.find_first_of(".eE") == std::string_view::npos);
        throw TException(FieldPrefix(field) + "the value " + QuotedValue(utf8) +
                         (whole ? std::string(" is outside the range of ") + RangeOf(kind)
                                : std::string(" is not a whole number")));
    }
    if (kind == TPgTypeKind::Numeric || kind == TPgTypeKind::Float) {
        if (IsNumberText(trimmed)) {
            return std::string(trimmed);
        }
        // These words are passed on as written, so the server reads them in its own way for
        // numeric and floating-point types.
        for (const char* word : {"NaN", "Infinity", "-Infinity", "+Infinity"}) {
            if (SameTextAscii(trimmed, word)) {
                return std::string(trimmed);
            }
        }
        throw TException(FieldPrefix(field) + "the value " + QuotedValue(utf8) +
                         " is not a number (digits with a \".\" for decimals)");
    }
    if (kind == TPgTypeKind::Boolean) {
        if (std::optional<std::string> truth = BooleanText(trimmed)) {
            return *truth;
        }
        throw TException(FieldPrefix(field) + "the value " + QuotedValue(utf8) +
                         " is not a yes/no value (TRUE, FALSE, Yes, No, 1 or 0)");
    }
    if (IsPgDateKind(kind)) {
        return DateFromText(field, kind, trimmed, dateFormat);
    }
    // A time text is passed on trimmed but unchecked; the server reads it.
    if (kind == TPgTypeKind::Time) {
        return std::string(trimmed);
    }
    // The untrimmed text, so blanks inside a text field are kept.
    return utf8;
}

TPgDateTime TPgValueConversion::SerialToDateTime(double serial) const {
    // In the 1900 system the first serial is 1, in the 1904 system 0; last is exclusive.
    const bool system1900 = FDateSystem == TPgDateSystem::Date1900;
    const double first = system1900 ? 1.0 : 0.0;
    // 9999-12-31 23:59:59 and no later.
    const double last = system1900 ? 2958466.0 : 2957004.0;
    if (!std::isfinite(serial) || serial < first || serial >= last) {
        throw TException(
            Format("The serial date %.17g is outside the dates of the %s date system "
                   "(%s to 9999-12-31)",
                   serial, system1900 ? "1900" : "1904", system1900 ? "1900-01-01" : "1904-01-01"));
    }
    std::int64_t epoch = 0;
    if (!system1900) {
        epoch = DaysFromCivil(1904, 1, 1);
    } else if (serial < 60.0) {
        epoch = DaysFromCivil(1899, 12, 31);
    } else if (serial < 61.0) {
        throw TException(
            Format("The serial date %.17g is 1900-02-29, a day that does not exist", serial));
    } else {
        // From here on the serials count the missing day: serial 61 is 1900-03-01.
        epoch = DaysFromCivil(1899, 12, 30);
    }
    // Rounded to whole seconds before splitting, so serial 1.5 gives 129600 seconds: day 1 and
    // 43200 seconds, 12:00:00. Serials are at least 0 here, so the modulo below is never negative.
    const std::int64_t seconds = std::llround(serial * 86400.0);
    TPgDateTime value;
    CivilFromDays(epoch + seconds / 86400, value.Year, value.Month, value.Day);
    const std::int64_t time = seconds % 86400;
    value.Hour = static_cast<int>(time / 3600);
    value.Minute = static_cast<int>(time / 60 % 60);
    value.Second = static_cast<int>(time % 60);
    // A value at exactly midnight has no time, which FromSerial uses to write a text field as a
    // date only.
    value.HasTime = time != 0;
    // A serial just under last can still round up to a day in year 10000, which this catches.
    if (value.Year > 9999) {
        throw TException(Format("The serial date %.17g is after 9999-12-31", serial));
    }
    return value;
}

std::string TPgValueConversion::FromSerial(std::string_view field, std::string_view fieldType,
                                           double serial) const {
    return FromSerial(field, fieldType, PgTypeKind(fieldType), serial);
}

std::string TPgValueConversion::FromNumber(std::string_view field, TPgTypeKind kind,
                                           double value) const {
    // Forty characters hold the longest shortest-round-trip double and any 15-digit general form.
    char buffer[40];
    // A spreadsheet shows at most 15 significant digits of a number, so a numeric field takes
    // those (0.1 + 0.2 arrives as 0.3, as shown); a floating-point field takes the shortest
    // text that reads back as the very double the cell holds.
    const auto written =
        kind == TPgTypeKind::Float
            ? std::to_chars(buffer, buffer + sizeof buffer, value)
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    // Checked after formatting so the message can show the value as text, such as inf or nan.
    if (!std::isfinite(value)) {
        throw TException(FieldPrefix(field) + "the value " + QuotedValue(text) +
                         " is not a number a field can store");
    }
    if (!IsPgIntegerKind(kind)) {
        return std::string(text);
    }
    // As shown (15 digits), or beyond them a whole double as it is.
    std::optional<std::string> number = IntegerText(text, kind);
    if (!number && std::fabs(value) >= 1e15 && value == std::floor(value) &&
        std::fabs(value) < 9223372036854775808.0) {
        number = IntegerText(std::to_string(static_cast<std::int64_t>(value)), kind);
    }
    if (number) {
        return *number;
    }
    // With no "." the failed text was whole or in exponent form (1e20 gives "1e+20"), so it is
    // reported as outside the range; otherwise as not whole.
    const bool whole = text.find_first_of(".") == std::string_view::npos;
    throw TException(FieldPrefix(field) + "the value " + QuotedValue(text) +
                     (whole ? std::string(" is outside the range of ") + RangeOf(kind)
                            : std::string(" is not a whole number")));
}

std::string TPgValueConversion::FromSerial(std::string_view field, std::string_view fieldType,
                                           TPgTypeKind kind, double serial) const {
    // A time takes only the fraction of the serial: 1.75 gives 0.75 * 86400 = 64800 seconds,
    // 18:00:00. Negative serials are refused.
    if (kind == TPgTypeKind::Time) {
        if (!std::isfinite(serial) || serial < 0.0) {
            throw TException(FieldPrefix(field) + Format("the serial time %.17g is not a time "
                                                         "of day",
                                                         serial));
        }
        const std::int64_t seconds = std::llround((serial - std::floor(serial)) * 86400.0);
        return Format("%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    }
    // A date cell may also go into a text field, where it is written as an ISO date.
    if (!IsPgDateKind(kind) && kind != TPgTypeKind::Text) {
        throw TException(FieldPrefix(field) + "a date cell cannot be stored in a field of type " +
                         QuotedValue(fieldType));
    }
    try {
        const TPgDateTime value = SerialToDateTime(serial);
        // A date drops the time, a text field shows it only when it is not midnight, and a
        // timestamp always carries it.
        return value.IsoText(kind == TPgTypeKind::Date   ? false
                             : kind == TPgTypeKind::Text ? value.HasTime
                                                         : true);
    } catch (const TException& e) {
        // SerialToDateTime's messages do not name the field, so it is added here.
        throw TException(WithField(field, e.what()));
    }
}

}  // namespace tavrio
