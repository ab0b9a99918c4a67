#include "input/xls/Fraction.h"

#include <cmath>

#include "input/xls/DecimalDigits.h"

namespace tavrio {

void SternBrocot(double x, int maxDenominator, long long& numerator, long long& denominator) {
    long long nl = 0, dl = 1, nu = 1, du = 1;
    for (;;) {
        const long long n = nl + nu;
        const long long d = dl + du;
        if (d > maxDenominator) {
            break;
        }
        const double t = static_cast<double>(d) * 0.00001;
        const double e = static_cast<double>(d) * x - static_cast<double>(n);
        if (e > t) {
            nl = n;
            dl = d;
        } else if (e < -t) {
            nu = n;
            du = d;
        } else {
            numerator = n;
            denominator = d;
            return;
        }
    }
    if (du > maxDenominator || std::fabs(dl * x - nl) < std::fabs(du * x - nu)) {
        numerator = nl;
        denominator = dl;
    } else {
        numerator = nu;
        denominator = du;
    }
}

void AppendFraction(std::u16string& out, double value, int maxDenominator, bool mixed,
                    std::u16string_view decimalSeparator) {
    if (value == std::trunc(value) || !std::isfinite(value)) {
        AppendGeneralNumber(out, value, decimalSeparator);
        return;
    }
    if (value < 0) {
        out.push_back(u'-');
        value = -value;
    }
    const double whole = std::floor(value);
    if (!mixed && whole * maxDenominator >= 1e15) {
        mixed = true;  // the numerator would pass the digits a double holds
    }
    long long n = 0, d = 1;
    SternBrocot(value - whole, maxDenominator, n, d);
    if (whole > 0 && mixed) {
        AppendGeneralNumber(out, whole, decimalSeparator);
        out.push_back(u' ');
    } else if (whole > 0) {
        n += static_cast<long long>(whole) * d;
    }
    AppendInteger(out, n);
    out.push_back(u'/');
    AppendInteger(out, d);
}

}  // namespace tavrio
