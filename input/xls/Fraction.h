#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// How the fraction of a number is chosen.
enum class TFractionSearch {
    // The built-in formats 12 and 13: a Stern-Brocot search that stops at the first mediant
    // within d x 0.00001 of the value, so it may answer a fraction farther than the nearest one
    // (12.3 with limit 9 gives "12 1/3"; 0.01 gives "0/1").
    Tolerant,
    // Formats written in the workbook: the fraction nearest to the value among those whose
    // denominator is at most the limit (12.3 with limit 9 gives "12 2/7"). A fraction that comes
    // out as 0 or as a whole one shows the whole number alone, like a value without a fraction.
    Nearest,
};

// Appends `value` as a fraction whose denominator is at most maxDenominator, chosen by `search`:
// a whole number gives its general form; a mixed number gives "w n/d" when `mixed` (5.75 gives
// "5 3/4"), else the improper "n/d". A negative value gives a minus sign and the fraction of its
// magnitude.
void AppendFraction(std::u16string& out, double value, int maxDenominator, bool mixed,
                    std::u16string_view decimalSeparator,
                    TFractionSearch search = TFractionSearch::Tolerant);

// The closest fraction n/d (0 <= n <= d <= maxDenominator) to x in [0, 1) by the same search.
void SternBrocot(double x, int maxDenominator, long long& numerator, long long& denominator);

// The fraction n/d (0 <= n <= d <= maxDenominator) nearest to x in [0, 1): the last convergent
// of x's continued fraction whose denominator fits, or the semiconvergent after it when that
// lies nearer. Of two equally near, the one with the smaller denominator.
void NearestFraction(double x, int maxDenominator, long long& numerator, long long& denominator);

}  // namespace tavrio
