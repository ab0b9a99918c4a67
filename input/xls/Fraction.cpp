/*
 * Turns the fractional part of a double into a fraction with a bounded denominator and appends it
 * as text. Two searches are offered: a Stern-Brocot walk with a tolerance, and a continued
 * fraction walk that also tries the last semiconvergent. AppendFraction splits off the whole part,
 * runs one of them on the rest, and writes either "w n/d" or the improper "n/d". Whole and
 * non-finite values never reach the searches.
 */
#include "input/xls/Fraction.h"

#include <cmath>

#include "input/xls/DecimalDigits.h"

namespace tavrio {

void SternBrocot(double x, int maxDenominator, long long& numerator, long long& denominator) {
    // Lower bound nl/dl starts at 0/1 and upper bound nu/du at 1/1; each mediant replaces the
    // bound on its side of x.
    long long nl = 0, dl = 1, nu = 1, du = 1;
    for (;;) {
        const long long n = nl + nu;
        const long long d = dl + du;
        if (d > maxDenominator) {
            break;
        }
        // |d*x - n| <= d*1e-5 means |x - n/d| <= 1e-5, so the first mediant that close is taken at
        // once, even if a nearer one lies further down.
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
    // Once the next mediant's denominator passes the limit, the nearer bound wins, and the upper
    // one on a tie. For 0.01 with limit 9 the bounds end at 0/1 and 1/9, giving 0/1.
    if (du > maxDenominator || std::fabs(dl * x - nl) < std::fabs(du * x - nu)) {
        numerator = nl;
        denominator = dl;
    } else {
        numerator = nu;
        denominator = du;
    }
}

void NearestFraction(double x, int maxDenominator, long long& numerator, long long& denominator) {
    // A limit below 1 is treated as 1, so the answer is then 0/1 or 1/1.
    const long long limit = maxDenominator < 1 ? 1 : maxDenominator;
    // The two convergents before the current one: h(-2) = 0/1 and h(-1) = 1/0 to begin with.
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double rest = x;
    // Denominators of convergents grow at least like Fibonacci numbers: a limit below 10^5 is
    // passed in fewer than 30 steps.
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(rest);
        // q1 is 0 only on the first step, which always proceeds. The test means q0 + a*q1 would
        // exceed the limit, and k is the largest multiplier that keeps the denominator within it.
        if (q1 > 0 && a > static_cast<double>((limit - q0) / q1)) {
            // The next convergent's denominator would pass the limit: the largest
            // semiconvergent that fits competes with the last convergent.
            const long long k = (limit - q0) / q1;
            const long long ps = p0 + k * p1;
            const long long qs = q0 + k * q1;
            // Only a strictly nearer semiconvergent replaces the convergent. For 0.75 with limit
            // 9, 3/4 is reached and 7/9 is then tried against it, so 3/4 stays.
            if (k > 0 && std::fabs(x - static_cast<double>(ps) / static_cast<double>(qs)) <
                             std::fabs(x - static_cast<double>(p1) / static_cast<double>(q1))) {
                p1 = ps;
                q1 = qs;
            }
            break;
        }
        const auto whole = static_cast<long long>(a);
        const long long p2 = p0 + whole * p1;
        const long long q2 = q0 + whole * q1;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const double fraction = rest - a;
        if (fraction <= 0) {
            break;  // x is this convergent exactly
        }
        rest = 1.0 / fraction;
    }
    numerator = p1;
    denominator = q1;
}

void AppendFraction(std::u16string& out, double value, int maxDenominator, bool mixed,
                    std::u16string_view decimalSeparator, TFractionSearch search) {
    // Whole numbers and infinities or NaN are shown in general form, without a fraction.
    if (value == std::trunc(value) || !std::isfinite(value)) {
        AppendGeneralNumber(out, value, decimalSeparator);
        return;
    }
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    double whole = std::floor(magnitude);
    // An improper numerator whole*d could exceed what a double holds exactly, so the mixed form is
    // forced.
    if (!mixed && whole * maxDenominator >= 1e15) {
        mixed = true;  // the numerator would pass the digits a double holds
    }
    long long n = 0, d = 1;
    if (search == TFractionSearch::Tolerant) {
        SternBrocot(magnitude - whole, maxDenominator, n, d);
    } else {
        NearestFraction(magnitude - whole, maxDenominator, n, d);
        // The Nearest search can answer 1/1, which carries into the whole part. A zero fraction
        // then shows the whole alone, the minus kept only when the whole is nonzero, so -0.001
        // gives "0". The Tolerant search skips both steps and may print "0/1".
        if (n == d) {
            whole += 1;
            n = 0;
        }
        if (n == 0) {
            AppendGeneralNumber(out, negative && whole > 0 ? -whole : whole, decimalSeparator);
            return;
        }
    }
    if (negative) {
        out.push_back(u'-');
    }
    if (whole > 0 && mixed) {
        AppendGeneralNumber(out, whole, decimalSeparator);
        out.push_back(u' ');
    } else if (whole > 0) {
        // The improper form folds the whole part in: 5.75 without `mixed` gives "23/4".
        n += static_cast<long long>(whole) * d;
    }
    AppendInteger(out, n);
    out.push_back(u'/');
    AppendInteger(out, d);
}

}  // namespace tavrio
