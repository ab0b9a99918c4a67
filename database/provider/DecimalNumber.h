#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RegionalSettings.h"

namespace tavrio {

// A decimal number read exactly: (-1)^Negative x Digits x 10^Exponent, Digits without leading or
// trailing zeros ("" is 0).
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    long Exponent = 0;
};

// Reads a number in the regional style: blanks, a sign or parentheses, a currency symbol, the
// decimal and thousands separators (groups of three digits), an exponent and a trailing %.
// False when the text is not one.
bool ParseNumber(std::string_view text, const TRegionalSettings& settings, TDecimal& out);
// Rounds to `scale` decimals, half to even.
TDecimal RoundToScale(const TDecimal& value, int scale);
// The integer of a value without decimals; none when it has decimals or does not fit 64 bits.
std::optional<std::int64_t> ToInt64(const TDecimal& value);
// The nearest double (a value too small for one gives 0); none when it is too large.
std::optional<double> ToDouble(const TDecimal& value);
// Plain decimal text ("-12.5", "0.0001", "120").
std::string DecimalText(const TDecimal& value);
// Digits before the decimal point.
long IntegerDigits(const TDecimal& value);

}  // namespace tavrio
