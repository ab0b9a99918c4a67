#pragma once

#include <cstdint>

namespace tavrio {

// A cell number read as a date and time: days since 30 December 1899 00:00 (the 1900 date
// system) or since 1 January 1904 (the 1904 system), the fraction being the time of day.
struct TExcelDateTime {
    int Year = 0;
    int Month = 0;      // 1 to 12
    int Day = 0;        // 1 to 31
    int DayOfWeek = 0;  // 0 Sunday to 6 Saturday
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    // The whole value as elapsed time, independent of the date system, in milliseconds.
    std::int64_t TotalMilliseconds = 0;
};

// The first serial past the calendar (1 January 10000 in the 1900 system).
inline constexpr double kExcelSerialLimit = 2958466.0;

// Days between the two systems' day zero.
inline constexpr int kDate1904Offset = 1462;

// The serial of the 1900 system for `serial` of a workbook's date system, when that serial is
// a day or time of the calendar (from the system's day zero to 31 December 9999), as a date
// format shows it; false, leaving `out` as it was, for a negative, non-finite or later serial,
// which a date format shows as a plain number.
inline bool SerialIn1900System(double serial, bool date1904, double& out) {
    const double serial1900 = date1904 ? serial + kDate1904Offset : serial;
    if (!(serial >= 0) || !(serial1900 < kExcelSerialLimit)) {
        return false;
    }
    out = serial1900;
    return true;
}

// Decodes `serial`, rounded to a multiple of `unitMilliseconds` (1, 10, 100 or 1000). False
// when the serial is negative, not finite, or past 31 December 9999.
bool DecodeExcelDateTime(double serial, bool date1904, int unitMilliseconds, TExcelDateTime& out);

}  // namespace tavrio
