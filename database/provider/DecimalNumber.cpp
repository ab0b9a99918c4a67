/*
 * Reads numbers written in the regional style into TDecimal, made of a sign, a digit string and a
 * power-of-ten Exponent, and rounds and converts such values. ParseNumber leaves Digits without
 * leading or trailing zeros. Zero is empty Digits, Exponent 0 and no sign. RoundToScale keeps that
 * form, and the converters read it. For example "1,234.50" gives Digits "12345" with Exponent -1.
 */
#include "database/provider/DecimalNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "database/provider/AsciiText.h"
#include "platform/TextTrim.h"

namespace tavrio {
namespace {

using ascii::IsDigit;

// Blanks that regional settings use as thousands separators, all read as one.
bool IsSpaceSeparator(std::string_view sep) {
    return sep == " " || sep == "\xC2\xA0" || sep == "\xE2\x80\xAF";
}

// Returns how many bytes of a blank separator start at i, or 0; any of the three forms is
// accepted, whichever one the settings name.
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
    // Returns early when neither end could belong to a table entry, that is when both ends are
    // ASCII other than "$". A symbol is stripped only when something else remains, and the rest is
    // trimmed.
    auto plain = [](char c) { return c != '$' && static_cast<unsigned char>(c) < 0x80; };
    if (text.empty() || (plain(text.front()) && plain(text.back()))) {
        return false;
    }
    for (std::string_view symbol : CurrencySymbols) {
        if (text.size() > symbol.size() && text.substr(0, symbol.size()) == symbol) {
            text = Trimmed(text.substr(symbol.size()));
            return true;
        }
        if (text.size() > symbol.size() && text.substr(text.size() - symbol.size()) == symbol) {
            text = Trimmed(text.substr(0, text.size() - symbol.size()));
            return true;
        }
    }
    return false;
}

}  // namespace

// Reads a number in the regional style; false when the text is not one.
bool ParseNumber(std::string_view text, const TRegionalSettings& settings, TDecimal& out) {
    // Wrappers are peeled from the outside in: parentheses, a trailing %, a currency symbol, then
    // a sign in front or a minus behind. A second minus, as in "(-5)", is refused.
    text = Trimmed(text);
    bool negative = false;
    bool percent = false;
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = Trimmed(text.substr(1, text.size() - 2));
    }
    if (!text.empty() && text.back() == '%') {
        percent = true;
        text = Trimmed(text.substr(0, text.size() - 1));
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
            text = Trimmed(text.substr(1));
            return true;
        }
        if (!text.empty() && text.back() == '-' && text.size() > 1) {
            if (negative) {
                return false;
            }
            negative = true;
            text = Trimmed(text.substr(0, text.size() - 1));
            return true;
        }
        return true;
    };
    if (!takeSign()) {
        return false;
    }
    // A symbol that was not at an outer end, as in "-$5", is looked for again after the sign. A
    // sign after it is read only while no minus has been seen.
    if (!currency) {
        currency = StripCurrency(text);
        if (currency && !negative && !takeSign()) {
            return false;
        }
    }
    // Catches a % that sat behind a trailing minus, as in "5%-".
    if (!percent && !text.empty() && text.back() == '%') {
        percent = true;
        text = Trimmed(text.substr(0, text.size() - 1));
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
    // Zeros before the first stored digit are dropped, later zeros are kept, and each digit after
    // the decimal separator lowers the exponent by one.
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
            // Every group after a thousands separator must have exactly three digits, checked at
            // the next separator, at the decimal separator and at the end. "1,234" passes, while
            // "1,23" and "12,3456" fail. The first group may have any length, and a separator
            // before any digit ends the loop.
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
    // Only an exponent may follow the digits. Its value stops growing once it reaches 100000, so a
    // long run of exponent digits cannot overflow.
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
    // "50%" first has Digits "50" and Exponent -2; moving the trailing zero then gives Digits "5"
    // with Exponent -1.
    if (percent) {
        exponent -= 2;
    }
    // Trailing zeros of the digits move into the exponent.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    // A zero result drops its sign and exponent, so "-0,000" reads as plain zero.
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
    // 2.345 (Digits 2345, Exponent -3) at scale 2 keeps 234 and drops 5. With nothing after the 5
    // and an even last digit it stays 2.34, while 2.355 becomes 2.36.
    const long keep = static_cast<long>(value.Digits.size()) - drop;
    out.Exponent = -scale;
    // More digits to drop than exist puts the value below half a unit of the last place, so it
    // becomes zero, as 0.0004 does at scale 2.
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
            // With no kept digits the last digit counts as 0, so 0.005 at scale 2 rounds to zero,
            // while 0.006 becomes 0.01.
            const int last = kept.empty() ? 0 : kept.back() - '0';
            up = (last % 2) == 1;
        }
    }
    if (up) {
        // A carry through nines adds a leading 1. At scale 2, 9.995 keeps "999", which becomes
        // "1000", and its zeros move to the exponent: Digits "1", Exponent 1.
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
std::optional<std::int64_t> ToInt64(const TDecimal& value) {
    if (value.Digits.empty()) {
        return std::int64_t{0};
    }
    // A negative exponent means a fraction and is refused, and more than 19 integer digits cannot
    // fit. Up to 19 digits fit in unsigned long long, and the scaling loop checks for overflow
    // before each multiplication.
    if (value.Exponent < 0 || static_cast<long>(value.Digits.size()) + value.Exponent > 19) {
        return std::nullopt;
    }
    unsigned long long magnitude = 0;
    for (char c : value.Digits) {
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    }
    for (long e = 0; e < value.Exponent; ++e) {
        if (magnitude > std::numeric_limits<unsigned long long>::max() / 10) {
            return std::nullopt;
        }
        magnitude *= 10;
    }
    // The negative side allows one more, so the lowest int64 value is accepted.
    const unsigned long long limit =
        value.Negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    if (magnitude > limit) {
        return std::nullopt;
    }
    return value.Negative ? static_cast<std::int64_t>(0 - magnitude)
                          : static_cast<std::int64_t>(magnitude);
}

std::optional<double> ToDouble(const TDecimal& value) {
    if (value.Digits.empty()) {
        return 0.0;
    }
    // Exact in one step: a mantissa below 2^53 times or over an exactly held power of ten.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Fifteen digits stay below 2^53, and powers of ten up to 1e22 are exact doubles, so a single
    // multiplication or division rounds only once.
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
        return value.Negative ? -result : result;
    }
    // Other values go through from_chars on text such as "12345e-40". An out-of-range result
    // becomes 0.0 for a negative exponent and empty for a positive one.
    std::string text = value.Negative ? "-" : "";
    text += value.Digits;
    text += 'e';
    text += std::to_string(value.Exponent);
    double result = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large does not fit.
        return value.Exponent < 0 ? std::optional<double>(0.0) : std::nullopt;
    }
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(result)) {
        return std::nullopt;
    }
    return result;
}

// Plain decimal text of a value ("-12.5", "0.0001", "120").
std::string DecimalText(const TDecimal& value) {
    if (value.Digits.empty()) {
        return "0";
    }
    std::string out = value.Negative ? "-" : "";
    const long length = static_cast<long>(value.Digits.size());
    // Digits 12 with Exponent 1 give "120"; 125 with -1 puts the point inside, giving "12.5"; 1
    // with -4 gives "0." and two zeros, "0.0001".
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
    // Digits 125 with Exponent -1 gives 2; Digits 1 with Exponent -4 gives 0, clamped up from -3.
    return std::max(0L, static_cast<long>(value.Digits.size()) + value.Exponent);
}

}  // namespace tavrio
