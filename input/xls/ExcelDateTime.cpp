#include "input/xls/ExcelDateTime.h"

#include <cmath>

namespace tavrio {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;
// 30 December 1899 counted from 1 January 1970.
constexpr std::int64_t kSerialZeroUnixDays = -25569;
// Serial 60 of the 1900 system, shown as 29 February 1900.
constexpr std::int64_t kPhantomLeapDay = 60;

// Proleptic Gregorian calendar date of a day count from 1 January 1970 (H. Hinnant's
// civil_from_days).
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

}  // namespace

bool DecodeExcelDateTime(double serial, bool date1904, int unitMilliseconds, TExcelDateTime& out) {
    const int offset = date1904 ? kDate1904Offset : 0;
    if (!(serial >= 0) || serial + offset >= kExcelSerialLimit) {
        return false;
    }
    const double units = serial * (static_cast<double>(kMillisecondsPerDay) / unitMilliseconds);
    const std::int64_t total = std::llround(units) * unitMilliseconds;
    const std::int64_t days = total / kMillisecondsPerDay;
    if (days + offset >= static_cast<std::int64_t>(kExcelSerialLimit)) {
        return false;
    }
    std::int64_t rest = total % kMillisecondsPerDay;
    out.TotalMilliseconds = total;
    if (!date1904 && days == kPhantomLeapDay) {
        out.Year = 1900, out.Month = 2, out.Day = 29;
    } else {
        // The 1900 system counts a 29 February 1900 that never was: serials 1 to 59 are one day
        // later than a plain count from 30 December 1899, so 1 is 1 January 1900.
        const std::int64_t shift = (!date1904 && days >= 1 && days < kPhantomLeapDay) ? 1 : 0;
        CivilFromDays(days + offset + shift + kSerialZeroUnixDays, out.Year, out.Month, out.Day);
    }
    out.DayOfWeek = static_cast<int>((days + offset + 6) % 7);
    out.Hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    out.Minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    out.Second = static_cast<int>(rest / 1000);
    out.Millisecond = static_cast<int>(rest % 1000);
    return true;
}

}  // namespace tavrio
