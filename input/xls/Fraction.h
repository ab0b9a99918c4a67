#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// Appends `value` as a fraction whose denominator is at most maxDenominator, found by a
// Stern-Brocot search (tolerance d x 0.00001): a whole number gives its general form; a mixed
// number gives "w n/d" when `mixed` (0.01 with limit 9 gives "0/1", 5.75 gives "5 3/4"), else the
// improper "n/d". A negative value gives a minus sign and the fraction of its magnitude.
void AppendFraction(std::u16string& out, double value, int maxDenominator, bool mixed,
                    std::u16string_view decimalSeparator);

// The closest fraction n/d (0 <= n <= d <= maxDenominator) to x in [0, 1) by the same search.
void SternBrocot(double x, int maxDenominator, long long& numerator, long long& denominator);

}  // namespace tavrio
