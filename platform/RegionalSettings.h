#pragma once

#include <array>
#include <string>

namespace tavrio {

// The user's regional settings, read once at start-up and passed explicitly to whatever renders
// or parses numbers and dates. Texts are UTF-8; pictures are Windows-style (M/d/yyyy, h:mm tt).
struct TRegionalSettings {
    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
    std::string DateSeparator = "/";
    std::string TimeSeparator = ":";
    std::string ShortDateFormat = "M/d/yyyy";
    std::string ShortTimeFormat = "h:mm tt";
    std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
    std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Sunday first, as Windows counts them.
    std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
    std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";

    // The en-US values, which the C and POSIX locales give.
    static TRegionalSettings EnUS() { return {}; }

    // The settings of the current process locale (setlocale(LC_ALL, "") must have run). The C
    // and POSIX locales give EnUS().
    static TRegionalSettings FromLocale();
    // FromLocale() read once, on first use, and kept for the life of the process.
    static const TRegionalSettings& User();
    // The settings of a named locale ("de_DE.UTF-8"); EnUS() when it is not installed.
    static TRegionalSettings FromLocaleName(const std::string& localeName);

    // A strftime format (glibc's D_FMT, T_FMT) as a Windows-style picture: "%m/%d/%Y" gives
    // "MM/dd/yyyy", "%I:%M:%S %p" gives "hh:mm:ss tt".
    static std::string PictureFromStrftime(const std::string& format);
};

}  // namespace tavrio
