/*
 * Turns text, a double or a date serial into the value stored for a column of an Access type, or
 * raises TException with a message naming the field, its type and the value refused. ConvertText
 * chooses by type: the text and binary types keep the text, checked against the size only; the
 * others trim blanks, copy short ASCII input to a stack buffer, and read numbers through TDecimal
 * with the regional settings, dates through ParseDateText and Yes/No through ParseYesNo.
 * ConvertNumber checks the whole types' ranges itself and passes Currency and Decimal back to
 * ConvertText as their shortest text in en-US settings, so both ways round alike.
 */
#include "database/provider/ValueConversion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "database/provider/AsciiText.h"
#include "database/provider/DateText.h"
#include "database/provider/DecimalNumber.h"
#include "platform/Exception.h"
#include "platform/NameValueList.h"
#include "platform/TextConvert.h"
#include "platform/TextTrim.h"

namespace tavrio {
namespace {

// ---- messages ----

std::string Shown(std::string_view value) {
    // Long values are cut to 100 bytes plus "...". When byte 100 is the continuation byte of a
    // two-byte character starting at byte 99, the cut moves back to 99, so the message never ends
    // in half a character.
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

// Builds: The field "F" (type) cannot take the value "V": reason. The type part is left out when
// TypeName is empty; the call always raises.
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
    // Control characters up to space, DEL, the no-break spaces and the byte order mark count as
    // blanks, so a value pasted with them around it still reads.
    return c <= 0x20 || c == 0x7F || c == 0xA0 || c == 0x202F || c == 0x2007 || c == 0xFEFF;
}

// An all-blank text trims to empty, which ConvertText stores as null.
std::u16string_view TrimBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

using ascii::IsDigit;

TStoredValue ConvertInteger(std::string_view text, const TColumnType& type,
                            const TRegionalSettings& settings, std::string_view fieldName,
                            std::int64_t low, std::int64_t high) {
    TDecimal number;
    if (!ParseNumber(text, settings, number)) {
        Refuse(fieldName, type, text, "it is not a number");
    }
    // The number is rounded to a whole one before the range check. A value ToInt64 cannot give,
    // past the 64-bit range, is refused with the same "outside" message.
    const std::optional<std::int64_t> value = ToInt64(RoundToScale(number, 0));
    if (!value || *value < low || *value > high) {
        Refuse(fieldName, type, text,
               "it is outside " + std::to_string(low) + " to " + std::to_string(high));
    }
    return *value;
}

// Words are compared without regard to ASCII case through SameTextAscii. Yes gives -1, the Access
// True, and No gives 0. A number whose TDecimal has no digits reads as No; any other number reads
// as Yes.
bool ParseYesNo(std::string_view text, const TRegionalSettings& settings, std::int64_t& value) {
    text = Trimmed(text);
    static constexpr std::string_view yes[] = {"yes", "true", "on"};
    static constexpr std::string_view no[] = {"no", "false", "off"};
    for (std::string_view word : yes) {
        if (SameTextAscii(text, word)) {
            value = -1;
            return true;
        }
    }
    for (std::string_view word : no) {
        if (SameTextAscii(text, word)) {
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

// Returns false for types not stored as text, with out left untouched. The Text limit counts
// UTF-16 units, so a character outside the basic plane counts as two; a Size of 0 sets no limit.
bool ConvertTextInto(std::u16string_view text, const TColumnType& type,
                     std::string_view fieldName, std::string& out) {
    switch (type.Type) {
        case TAccessType::Text:
            if (type.Size > 0 && text.size() > static_cast<std::size_t>(type.Size)) {
                Refuse(fieldName, type, Utf16ToUtf8(text),
                       "it is longer than " + std::to_string(type.Size) + " characters");
            }
            break;
        case TAccessType::Memo:
        case TAccessType::Any:
            break;
        default:
            return false;
    }
    out.clear();
    AppendUtf16AsUtf8(out, text);
    return true;
}

TStoredValue ConvertText(std::u16string_view text, const TColumnType& type,
                         const TRegionalSettings& settings, std::string_view fieldName) {
    switch (type.Type) {
        case TAccessType::Text:
        case TAccessType::Memo:
        case TAccessType::Any: {
            std::string converted;
            // The result can be ignored: these three types always convert.
            ConvertTextInto(text, type, fieldName, converted);
            return converted;
        }
        case TAccessType::Binary: {
            std::string bytes = Utf16ToUtf8(text);
            // The Binary limit counts the UTF-8 bytes, not the characters typed.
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
    // For number, date and Yes/No fields a blank value stores null rather than being refused.
    if (trimmed.empty()) {
        return TStoredNull{};
    }
    // Numbers and dates are short and mostly ASCII: read them from the stack.
    char ascii[64];
    std::string wide;
    std::string_view value;
    // Up to 64 units, all below 0x80, go through the stack buffer; "12,5" does, while any longer
    // or non-ASCII value is converted into wide.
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
            // Counter shares the 32-bit range of Long.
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
            // A Single's limit is the float maximum, checked on the double; the result is not
            // narrowed here.
            const double limit = type.Type == TAccessType::Single
                                     ? static_cast<double>(std::numeric_limits<float>::max())
                                     : std::numeric_limits<double>::max();
            const std::optional<double> result = ToDouble(number);
            if (!result || std::fabs(*result) > limit) {
                Refuse(fieldName, type, value, "it is too large for the field");
            }
            return *result;
        }
        case TAccessType::Currency:
        case TAccessType::Decimal: {
            TDecimal number;
            if (!ParseNumber(value, settings, number)) {
                Refuse(fieldName, type, value, "it is not a number");
            }
            const bool currency = type.Type == TAccessType::Currency;
            // Currency keeps 4 decimals and 15 integer digits; Decimal keeps its scale and
            // precision minus scale. For Decimal(5,2), "123.456" rounds to 123.46 with 3 integer
            // digits and passes, while "1234.5" has 4 and is refused.
            const int scale = currency ? 4 : type.Scale;
            const TDecimal rounded = RoundToScale(number, scale);
            const long maxIntegerDigits = currency ? 15 : type.Precision - type.Scale;
            if (IntegerDigits(rounded) > maxIntegerDigits) {
                Refuse(fieldName, type, value,
                       "it has more than " + std::to_string(maxIntegerDigits) +
                           " digits before the decimal point");
            }
            // A Decimal of scale 0 is stored as an integer when it fits 64 bits.
            if (!currency && scale == 0) {
                if (const std::optional<std::int64_t> integer = ToInt64(rounded)) {
                    return *integer;
                }
            }
            // Up to 15 digits a double holds the value exactly; longer values stay text.
            if (rounded.Digits.size() <= 15) {
                if (const std::optional<double> result = ToDouble(rounded)) {
                    return *result;
                }
            }
            return DecimalText(rounded);
        }
        case TAccessType::DateTime: {
            std::string stored;
            // The message names the settings' short date format as the form expected.
            if (!ParseDateText(value, settings, stored)) {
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
            // Any other type keeps the trimmed text unchanged.
            return std::string(value);
    }
}

// std::to_chars without a format gives the shortest text that reads back as the same double; 40
// bytes hold any such text.
std::string ShortestNumberText(double value) {
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

// The same nine types that ConvertNumber takes; for any other it refuses.
bool IsNumberType(const TColumnType& type) {
    switch (type.Type) {
        case TAccessType::Byte:
        case TAccessType::Short:
        case TAccessType::Long:
        case TAccessType::Counter:
        case TAccessType::BigInt:
        case TAccessType::Single:
        case TAccessType::Double:
        case TAccessType::Currency:
        case TAccessType::Decimal:
            return true;
        default:
            return false;
    }
}

TStoredValue ConvertNumber(double value, const TColumnType& type, std::string_view fieldName) {
    const std::string text = ShortestNumberText(value);
    // NaN and infinities are refused; their text from ShortestNumberText shows in the message.
    if (!std::isfinite(value)) {
        Refuse(fieldName, type, text, "it is not a number a field can store");
    }
    const auto whole = [&](std::int64_t low, std::int64_t high) -> TStoredValue {
        // A fraction is refused here, not rounded, unlike text typed into a whole field.
        if (value != std::floor(value)) {
            Refuse(fieldName, type, text, "it is not a whole number");
        }
        // The bounds as doubles; 2^63, which the largest BigInt rounds to, is past the range.
        if (value < static_cast<double>(low) || value > static_cast<double>(high) ||
            value >= 9223372036854775808.0) {
            Refuse(fieldName, type, text,
                   "it is outside " + std::to_string(low) + " to " + std::to_string(high));
        }
        // The checks above keep the value inside the 64-bit range, so the cast is exact.
        return static_cast<std::int64_t>(value);
    };
    switch (type.Type) {
        case TAccessType::Byte:
            return whole(0, 255);
        case TAccessType::Short:
            return whole(-32768, 32767);
        case TAccessType::Long:
        case TAccessType::Counter:
            return whole(-2147483648LL, 2147483647LL);
        case TAccessType::BigInt:
            return whole(std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max());
        case TAccessType::Single:
            if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
                Refuse(fieldName, type, text, "it is too large for the field");
            }
            return value;
        case TAccessType::Double:
            return value;
        case TAccessType::Currency:
        case TAccessType::Decimal:
            // The shortest text is the number's exact decimal reading; the field's scale then
            // rounds it as it rounds a typed number.
            return ConvertText(Utf8ToUtf16(text), type, TRegionalSettings::EnUS(), fieldName);
        default:
            // Text, date, Yes/No and binary fields take no number.
            Refuse(fieldName, type, text, "the field takes no number");
    }
}

TStoredValue ConvertDateSerial(double serial, const TColumnType& type,
                               std::string_view fieldName) {
    if (type.Type != TAccessType::DateTime) {
        Refuse(fieldName, type, ShortestNumberText(serial), "the field takes no date");
    }
    // Serials 1 to 59 count from 31 December 1899 and 60 is a day that never was; the stored
    // days count from 30 December 1899, as serials from 61 on and times of day alone do.
    double days = serial;
    // Serials from 0 to below 1 are times of day alone and pass unshifted.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0) {
        Refuse(fieldName, type, ShortestNumberText(serial),
               "it is no date between 1900-01-01 and 9999-12-31");
    }
    if (serial >= 60 && serial < 61) {
        Refuse(fieldName, type, ShortestNumberText(serial),
               "it is the serial of 1900-02-29, a day that does not exist");
    }
    if (serial >= 1 && serial < 60) {
        // Serial 1 becomes 2, which counted from 30 December 1899 is 1 January 1900; serial 59
        // becomes 60, 28 February 1900, and serial 61 stays 61, 1 March 1900.
        days += 1;
    }
    // The fraction of the serial is kept, so the time of day goes with the date.
    return FormatStoredDate(days);
}

}  // namespace tavrio
