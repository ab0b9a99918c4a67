/*
 * Builds TRegionalSettings from the C library's locale data: separators come from localeconv, and
 * date and time pictures, names and AM/PM strings come from nl_langinfo. ReadCurrent reads
 * whatever locale is active on the calling thread. FromLocale feeds it the process locale,
 * FromLocaleName switches the thread to a named locale around the call, and User keeps one
 * FromLocale result. PictureFromStrftime turns the strftime formats into Windows-style pictures,
 * and any field that a plain C or POSIX category leaves unread keeps its en-US default.
 */
#include "platform/RegionalSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// Locale texts as UTF-8 (a legacy 8-bit locale is decoded with its code page).
std::string LocaleText(const char* text) {
    return text ? DecodeFileText(text) : std::string();
}

// The first character of a picture that is not a picture letter or blank: its separator.
std::string SeparatorOf(const std::string& picture, const std::string& fallback) {
    // Picture letters and blanks are skipped, so "dd.MM.yyyy" gives "." and "HH:mm" gives ":"; a
    // picture made only of letters keeps the fallback.
    for (char c : picture) {
        if (!std::strchr("dMyhHmst ", c)) {
            return std::string(1, c);
        }
    }
    return fallback;
}

// Drops the seconds (and the separator before them) from a time picture: short times show none.
std::string WithoutSeconds(std::string picture) {
    const std::size_t at = picture.find("ss");
    if (at == std::string::npos) {
        return picture;
    }
    std::size_t from = at;
    // Walks back from the seconds over anything that is not an hour or minute letter: in
    // "HH:mm:ss" from stops at 5 and erase(5, 3) leaves "HH:mm", and "hh:mm:ss tt" becomes "hh:mm
    // tt". Only the first "ss" is removed.
    while (from > 0 && !std::strchr("hHm", picture[from - 1])) {
        --from;
    }
    picture.erase(from, at + 2 - from);
    return picture;
}

bool IsPlainLocale(const char* name) {
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

// Reads the settings of the locale in use on this thread.
TRegionalSettings ReadCurrent(bool plainNumbers, bool plainTime) {
    TRegionalSettings s;
    if (!plainNumbers) {
        const lconv* conv = localeconv();
        // An empty decimal point keeps the "." default; the thousands separator is taken even when
        // it is empty.
        if (conv->decimal_point && *conv->decimal_point) {
            s.DecimalSeparator = LocaleText(conv->decimal_point);
        }
        s.ThousandSeparator = LocaleText(conv->thousands_sep);
    }
    if (plainTime) {
        return s;
    }
    // The date separator comes from the converted picture, e.g. "%d.%m.%Y" gives "dd.MM.yyyy" and
    // ".".
    s.ShortDateFormat = TRegionalSettings::PictureFromStrftime(LocaleText(nl_langinfo(D_FMT)));
    s.DateSeparator = SeparatorOf(s.ShortDateFormat, s.DateSeparator);
    // The separator is taken from the full time picture, seconds included, before WithoutSeconds
    // shortens it for ShortTimeFormat.
    const std::string time = TRegionalSettings::PictureFromStrftime(LocaleText(nl_langinfo(T_FMT)));
    s.TimeSeparator = SeparatorOf(time, s.TimeSeparator);
    s.ShortTimeFormat = WithoutSeconds(time);
    static constexpr nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                            MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static constexpr nl_item kShortMonths[12] = {ABMON_1, ABMON_2,  ABMON_3,  ABMON_4,
                                                 ABMON_5, ABMON_6,  ABMON_7,  ABMON_8,
                                                 ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    // DAY_1 is Sunday in nl_langinfo, which matches the Sunday-first order of the day name arrays.
    static constexpr nl_item kDays[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    static constexpr nl_item kShortDays[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                              ABDAY_5, ABDAY_6, ABDAY_7};
    for (int i = 0; i < 12; ++i) {
        s.LongMonthNames[i] = LocaleText(nl_langinfo(kMonths[i]));
        s.ShortMonthNames[i] = LocaleText(nl_langinfo(kShortMonths[i]));
    }
    for (int i = 0; i < 7; ++i) {
        s.LongDayNames[i] = LocaleText(nl_langinfo(kDays[i]));
        s.ShortDayNames[i] = LocaleText(nl_langinfo(kShortDays[i]));
    }
    s.TimeAMString = LocaleText(nl_langinfo(AM_STR));
    s.TimePMString = LocaleText(nl_langinfo(PM_STR));
    return s;
}

}  // namespace

std::string TRegionalSettings::PictureFromStrftime(const std::string& format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out.push_back(c);
            continue;
        }
        char conversion = format[++i];
        // Flags and the E and O modifiers change nothing here.
        while ((conversion == 'E' || conversion == 'O' || conversion == '-' || conversion == '_' ||
                conversion == '0' || conversion == '^' || conversion == '#') &&
               i + 1 < format.size()) {
            // When a modifier is the last character, it is itself taken as the conversion and adds
            // nothing.
            conversion = format[++i];
        }
        // Conversions not listed fall to the default and add nothing: "%H:%M:%S %Z" gives
        // "HH:mm:ss " before the trailing blank is trimmed.
        switch (conversion) {
            case 'd':
                out += "dd";
                break;
            case 'e':
                out += "d";
                break;
            case 'm':
                out += "MM";
                break;
            case 'b':
            case 'h':
                out += "MMM";
                break;
            case 'B':
                out += "MMMM";
                break;
            case 'a':
                out += "ddd";
                break;
            case 'A':
                out += "dddd";
                break;
            case 'y':
                out += "yy";
                break;
            case 'Y':
            case 'C':
            case 'G':
                out += "yyyy";
                break;
            case 'H':
                out += "HH";
                break;
            case 'k':
                out += "H";
                break;
            case 'I':
                out += "hh";
                break;
            case 'l':
                out += "h";
                break;
            case 'M':
                out += "mm";
                break;
            case 'S':
                out += "ss";
                break;
            case 'p':
            case 'P':
                out += "tt";
                break;
            case 'D':
                out += "MM/dd/yy";
                break;
            case 'F':
                out += "yyyy-MM-dd";
                break;
            case 'T':
                out += "HH:mm:ss";
                break;
            case 'R':
                out += "HH:mm";
                break;
            case 'r':
                out += "hh:mm:ss tt";
                break;
            case 'n':
            case 't':
                out += " ";
                break;
            case '%':
                out += "%";
                break;
            default:
                break;
        }
    }
    // Trim blanks that dropped items leave behind.
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

const TRegionalSettings& TRegionalSettings::User() {
    // The function-local static is built once, thread-safely, on the first call; later setlocale
    // calls do not change what User returns.
    static const TRegionalSettings settings = FromLocale();
    return settings;
}

TRegionalSettings TRegionalSettings::FromLocale() {
    // Each category is judged on its own, so a C LC_NUMERIC with a named LC_TIME keeps "." and ","
    // but reads localized dates.
    return ReadCurrent(IsPlainLocale(setlocale(LC_NUMERIC, nullptr)),
                       IsPlainLocale(setlocale(LC_TIME, nullptr)));
}

TRegionalSettings TRegionalSettings::FromLocaleName(const std::string& localeName) {
    // newlocale returns (locale_t)0 for a name that is not installed or not valid, and that case
    // gives EnUS().
    locale_t locale = newlocale(LC_ALL_MASK, localeName.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return EnUS();
    }
    // uselocale changes only the calling thread, so localeconv and nl_langinfo in ReadCurrent see
    // this locale while other threads keep theirs.
    const locale_t previous = uselocale(locale);
    const bool plain = IsPlainLocale(localeName.c_str());
    TRegionalSettings settings = ReadCurrent(plain, plain);
    // The previous locale is restored before freelocale, because a locale must not be freed while
    // this thread still uses it.
    uselocale(previous);
    freelocale(locale);
    return settings;
}

}  // namespace tavrio
