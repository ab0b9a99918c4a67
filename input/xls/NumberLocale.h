#pragma once

#include <array>
#include <string>

#include "platform/RegionalSettings.h"

namespace tavrio {

// The regional settings as UTF-16 text, converted once per formatter so rendering never
// converts.
struct TNumberLocale {
    std::u16string DecimalSeparator;
    std::u16string ThousandSeparator;
    std::u16string DateSeparator;
    std::u16string TimeSeparator;
    std::array<std::u16string, 12> LongMonthNames;
    std::array<std::u16string, 12> ShortMonthNames;
    std::array<std::u16string, 7> LongDayNames;  // Sunday first
    std::array<std::u16string, 7> ShortDayNames;
    std::u16string TimeAMString;
    std::u16string TimePMString;

    static TNumberLocale From(const TRegionalSettings& settings);
};

}  // namespace tavrio
