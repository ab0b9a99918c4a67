/*
 * Turns cell numbers and serials into the provider's texts. The constructor builds the date, time
 * and time-with-seconds masks once, from the regional short pictures. Each Append call adds to the
 * caller's string without clearing it.
 */
#include "input/xlsx/ProviderText.h"

#include <cmath>

#include "input/xls/DecimalDigits.h"
#include "input/xls/ExcelDateTime.h"
#include "platform/TextConvert.h"

namespace tavrio {

TProviderText::TProviderText(const TRegionalSettings& settings)
    : FLocale(TNumberLocale::From(settings)),
      FDate(TExcelMask::FromPicture(Utf8ToUtf16(settings.ShortDateFormat))),
      FTime(TExcelMask::FromPicture(Utf8ToUtf16(settings.ShortTimeFormat))),
      FTimeSeconds(
          TExcelMask::FromPicture(Utf8ToUtf16(TimeWithSeconds(settings.ShortTimeFormat)))) {}

std::string TProviderText::TimeWithSeconds(const std::string& shortTime) {
    // A picture that already shows seconds is kept, and one without minutes is replaced by
    // "h:mm:ss". Otherwise ":ss" goes after the last "m", so "HH:mm" gives "HH:mm:ss".
    if (shortTime.find('s') != std::string::npos) {
        return shortTime;
    }
    const std::size_t minutes = shortTime.rfind('m');
    if (minutes == std::string::npos) {
        return "h:mm:ss";
    }
    std::string picture = shortTime;
    picture.insert(minutes + 1, ":ss");
    return picture;
}

void TProviderText::AppendNumber(std::u16string& out, double value) const {
    if (!std::isfinite(value)) {
        out += u"#NUM!";
        return;
    }
    // Whole values below 1e15 in magnitude are written digit by digit, so -42 gives "-42" with no
    // separator or exponent. The bound keeps the value within std::int64_t.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        auto whole = static_cast<std::int64_t>(value);
        if (whole < 0) {
            out += u'-';
        }
        std::uint64_t magnitude =
            whole < 0 ? static_cast<std::uint64_t>(-whole) : static_cast<std::uint64_t>(whole);
        char16_t digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0) {
            out += digits[--count];
        }
        return;
    }
    AppendGeneralNumber(out, value, FLocale.DecimalSeparator);
}

void TProviderText::AppendDateTime(std::u16string& out, double serial, bool date1904) const {
    if (!std::isfinite(serial) || serial < 0 || serial >= kExcelSerialLimit) {
        AppendNumber(out, serial);
        return;
    }
    // To whole seconds, so 23:59:59.7 does not show as 24:00 of the same day.
    const double rounded = std::round(serial * 86400.0) / 86400.0;
    const double day = std::floor(rounded);
    const double time = rounded - day;
    // Seconds show only when the rounded second of the day is not a multiple of 60. For example,
    // 1.5 is day 1 at 43200 seconds, so it gives the short date, a blank and the short time
    // without seconds.
    const bool hasSeconds = std::fmod(std::round(time * 86400.0), 60.0) != 0;
    // A serial below 1 that has a time gives the time alone; serial 0 exactly gives the date.
    if (rounded >= 1 || time == 0) {
        FDate.Render(rounded, FLocale, date1904, out);
        if (time == 0) {
            return;
        }
        out += u' ';
    }
    (hasSeconds ? FTimeSeconds : FTime).Render(rounded, FLocale, date1904, out);
}

}  // namespace tavrio
