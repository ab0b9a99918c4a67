/*
 * Converts each UTF-8 text of the regional settings into the UTF-16 fields of a TNumberLocale,
 * copying the twelve month names and seven day names index for index. The formatter calls it once,
 * so rendering reads the fields directly.
 */
#include "input/xls/NumberLocale.h"

#include "platform/TextConvert.h"

namespace tavrio {

TNumberLocale TNumberLocale::From(const TRegionalSettings& settings) {
    TNumberLocale locale;
    locale.DecimalSeparator = Utf8ToUtf16(settings.DecimalSeparator);
    locale.ThousandSeparator = Utf8ToUtf16(settings.ThousandSeparator);
    locale.DateSeparator = Utf8ToUtf16(settings.DateSeparator);
    locale.TimeSeparator = Utf8ToUtf16(settings.TimeSeparator);
    for (size_t i = 0; i < 12; ++i) {
        locale.LongMonthNames[i] = Utf8ToUtf16(settings.LongMonthNames[i]);
        locale.ShortMonthNames[i] = Utf8ToUtf16(settings.ShortMonthNames[i]);
    }
    // Index order is kept, so the locale's day names start wherever the settings' own do.
    for (size_t i = 0; i < 7; ++i) {
        locale.LongDayNames[i] = Utf8ToUtf16(settings.LongDayNames[i]);
        locale.ShortDayNames[i] = Utf8ToUtf16(settings.ShortDayNames[i]);
    }
    locale.TimeAMString = Utf8ToUtf16(settings.TimeAMString);
    locale.TimePMString = Utf8ToUtf16(settings.TimePMString);
    return locale;
}

}  // namespace tavrio
