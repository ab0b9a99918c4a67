#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// The decimal digits of a finite non-negative double rounded to 15 significant digits, the
// precision a spreadsheet shows: value = d[0].d[1]d[2]... x 10^Exponent. Trailing zeros are
// dropped; zero has no digits.
struct TDecimalDigits {
    char Digits[24];
    int Count = 0;
    int Exponent = 0;

    // The digit at position i (weight 10^(Exponent - i)); '0' outside the stored digits.
    char At(int i) const { return i >= 0 && i < Count ? Digits[i] : '0'; }
};

TDecimalDigits DecimalDigitsOf(double absValue);

// Rounds half away from zero so that no digit below 10^-decimals remains (may carry into a new
// leading digit, raising Exponent).
void RoundToDecimals(TDecimalDigits& digits, int decimals);

// Appends the general form of a finite value: up to 15 significant digits, trailing zeros and
// separator removed; fixed notation for magnitudes from 0.0001 below 10^15, else d.dddE[-]x.
// Negative zero gives "0".
void AppendGeneralNumber(std::u16string& out, double value, std::u16string_view decimalSeparator);

// Appends |value| rounded to `decimals` places: integer digits (grouped by threes with
// `thousandsSeparator` unless it is empty), then the decimal separator and the decimals when
// decimals > 0. No sign.
void AppendFixedNumber(std::u16string& out, double absValue, int decimals,
                       std::u16string_view thousandsSeparator,
                       std::u16string_view decimalSeparator);

// Appends digits already rounded to `decimals` places (see RoundToDecimals) in the same layout
// as AppendFixedNumber.
void AppendFixedDigits(std::u16string& out, const TDecimalDigits& digits, int decimals,
                       std::u16string_view thousandsSeparator,
                       std::u16string_view decimalSeparator);

// Appends a non-negative integer in decimal, zero-padded to at least minDigits digits.
void AppendInteger(std::u16string& out, long long value, int minDigits = 1);

}  // namespace tavrio
