#include "input/xls/DecimalDigits.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace tavrio {

namespace {

// Reads "d.ddde+xx" as written by std::to_chars in scientific form.
void ReadScientific(const char* first, const char* last, TDecimalDigits& out) {
    out.Count = 0;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p) {
        if (*p != '.') {
            out.Digits[out.Count++] = *p;
        }
    }
    int exponent = 0;
    if (p != last) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') {
            ++p;
        }
        for (; p != last; ++p) {
            exponent = exponent * 10 + (*p - '0');
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    out.Exponent = exponent;
}

void DropTrailingZeros(TDecimalDigits& digits) {
    while (digits.Count > 0 && digits.Digits[digits.Count - 1] == '0') {
        --digits.Count;
    }
}

// Powers of ten from 10^0 to 10^22, each exact as a double.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The 15 significant digits of the values a sheet mostly holds (from 10^-5 to below 10^15) by
// one exact scaling and one rounding: value x 10^(14 - e) lies in [10^14, 10^15), where a double
// is off the exact product by at most 1/16, so rounding it to the nearest whole number is the
// exact 15-digit rounding unless the product lies that close to a half. False for those and for
// other magnitudes, which take the general path.
bool FifteenDigitsByScaling(double absValue, TDecimalDigits& out) {
    if (!(absValue >= 1e-5 && absValue < 1e15)) {
        return false;
    }
    // e: the power of ten of the leading digit, found from the scaled value's range.
    int e = 0;
    if (absValue >= 1) {
        while (e < 14 && absValue >= kExactPowers[e + 1]) {
            ++e;
        }
    } else {
        e = -1;
        while (e > -5 && absValue * kExactPowers[-e] < 1) {
            --e;
        }
    }
    const double scaled = absValue * kExactPowers[14 - e];
    if (scaled < 1e14 || scaled >= 1e15) {
        return false;  // a power of ten's neighbourhood: leave it to the general path
    }
    const double whole = static_cast<double>(static_cast<long long>(scaled));
    const double fraction = scaled - whole;
    if (fraction > 0.4375 && fraction < 0.5625) {
        return false;
    }
    long long digits = static_cast<long long>(whole) + (fraction >= 0.5 ? 1 : 0);
    if (digits >= 1'000'000'000'000'000LL) {  // 999...9.5 rounded up to 10^15
        digits /= 10;
        ++e;
    }
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, digits);
    out.Count = 0;
    for (const char* p = buffer; p != end; ++p) {
        out.Digits[out.Count++] = *p;
    }
    out.Exponent = e;
    return true;
}

}  // namespace

TDecimalDigits DecimalDigitsOf(double absValue) {
    TDecimalDigits result;
    if (absValue == 0) {
        return result;
    }
    if (FifteenDigitsByScaling(absValue, result)) {
        DropTrailingZeros(result);
        return result;
    }
    char buffer[40];
    // The shortest round-trip form is the 15-digit rounding whenever it has 15 digits or fewer
    // (a double holds more than 15 significant digits); only longer forms need rounding.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, absValue, std::chars_format::scientific);
    ReadScientific(buffer, end, result);
    // Subnormal numbers hold fewer digits, so their shortest form may be shorter than the
    // 15-digit rounding.
    if (result.Count > 15 || absValue < std::numeric_limits<double>::min()) {
        auto rounded = std::to_chars(buffer, buffer + sizeof buffer, absValue,
                                     std::chars_format::scientific, 14);
        ReadScientific(buffer, rounded.ptr, result);
    }
    DropTrailingZeros(result);
    return result;
}

void RoundToDecimals(TDecimalDigits& digits, int decimals) {
    // First dropped position.
    const long long cut = static_cast<long long>(digits.Exponent) + decimals + 1;
    if (cut >= digits.Count) {
        return;
    }
    if (cut < 0) {
        digits.Count = 0;
        digits.Exponent = 0;
        return;
    }
    const bool up = digits.Digits[cut] >= '5';
    digits.Count = static_cast<int>(cut);
    if (up) {
        int i = digits.Count - 1;
        while (i >= 0 && digits.Digits[i] == '9') {
            --i;
        }
        if (i >= 0) {
            ++digits.Digits[i];
            digits.Count = i + 1;
        } else {
            // All nines (or nothing kept): the value becomes one unit of the next place.
            digits.Digits[0] = '1';
            digits.Count = 1;
            digits.Exponent = digits.Exponent + 1;
            if (cut == 0) {
                // Nothing was kept: the unit is the last kept decimal place.
                digits.Exponent = -decimals;
            }
        }
    }
    DropTrailingZeros(digits);
    if (digits.Count == 0) {
        digits.Exponent = 0;
    }
}

void AppendGeneralNumber(std::u16string& out, double value, std::u16string_view decimalSeparator) {
    if (value == 0) {
        out.push_back(u'0');
        return;
    }
    if (value < 0) {
        out.push_back(u'-');
        value = -value;
    }
    if (value < 1e15 && value == static_cast<double>(static_cast<long long>(value))) {
        // Whole numbers of at most 15 digits are their own general form.
        AppendInteger(out, static_cast<long long>(value));
        return;
    }
    const TDecimalDigits d = DecimalDigitsOf(value);
    const int e = d.Exponent;
    if (e >= -4 && e <= 14) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i) {
                out.push_back(static_cast<char16_t>(d.At(i)));
            }
            if (d.Count > e + 1) {
                out.append(decimalSeparator);
                for (int i = e + 1; i < d.Count; ++i) {
                    out.push_back(static_cast<char16_t>(d.Digits[i]));
                }
            }
        } else {
            out.push_back(u'0');
            out.append(decimalSeparator);
            for (int i = e + 1; i < 0; ++i) {
                out.push_back(u'0');
            }
            for (int i = 0; i < d.Count; ++i) {
                out.push_back(static_cast<char16_t>(d.Digits[i]));
            }
        }
        return;
    }
    out.push_back(static_cast<char16_t>(d.Digits[0]));
    if (d.Count > 1) {
        out.append(decimalSeparator);
        for (int i = 1; i < d.Count; ++i) {
            out.push_back(static_cast<char16_t>(d.Digits[i]));
        }
    }
    out.push_back(u'E');
    if (e < 0) {
        out.push_back(u'-');
    }
    AppendInteger(out, std::abs(e));
}

void AppendFixedNumber(std::u16string& out, double absValue, int decimals,
                       std::u16string_view thousandsSeparator,
                       std::u16string_view decimalSeparator) {
    TDecimalDigits d = DecimalDigitsOf(absValue);
    RoundToDecimals(d, decimals);
    AppendFixedDigits(out, d, decimals, thousandsSeparator, decimalSeparator);
}

void AppendFixedDigits(std::u16string& out, const TDecimalDigits& d, int decimals,
                       std::u16string_view thousandsSeparator,
                       std::u16string_view decimalSeparator) {
    const int e = d.Count == 0 ? 0 : d.Exponent;
    if (e < 0) {
        out.push_back(u'0');
    } else {
        for (int i = 0; i <= e; ++i) {
            if (i > 0 && !thousandsSeparator.empty() && (e - i + 1) % 3 == 0) {
                out.append(thousandsSeparator);
            }
            out.push_back(static_cast<char16_t>(d.At(i)));
        }
    }
    if (decimals > 0) {
        out.append(decimalSeparator);
        for (int j = 1; j <= decimals; ++j) {
            out.push_back(static_cast<char16_t>(d.At(e + j)));
        }
    }
}

void AppendInteger(std::u16string& out, long long value, int minDigits) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    for (int pad = static_cast<int>(end - buffer); pad < minDigits; ++pad) {
        out.push_back(u'0');
    }
    for (const char* p = buffer; p != end; ++p) {
        out.push_back(static_cast<char16_t>(*p));
    }
}

}  // namespace tavrio
