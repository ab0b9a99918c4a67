#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/RegionalSettings.h"

namespace tavrio {

class TExcelMask;

// Renders numbers as a spreadsheet displays them, under a format index and its format string,
// with explicit regional settings and date system. Parsed format strings are cached, so a
// column of one format is parsed once. One formatter per workbook; not thread-safe.
class TNumberFormatter {
public:
    explicit TNumberFormatter(const TRegionalSettings& settings, bool date1904 = false);
    ~TNumberFormatter();
    TNumberFormatter(const TNumberFormatter&) = delete;
    TNumberFormatter& operator=(const TNumberFormatter&) = delete;

    void SetDate1904(bool date1904) { FDate1904 = date1904; }
    bool Date1904() const { return FDate1904; }
    const TRegionalSettings& Settings() const { return FSettings; }

    // The text of `value` under format index `formatIndex` whose format string is
    // `formatString` (the workbook's own string, or the built-in one). Raises TException for a
    // format string of 256 characters or more.
    std::u16string Render(int formatIndex, std::u16string_view formatString, double value);

    // A format index and string resolved once, for rendering many values with it (the XFs of a
    // workbook). Valid while the formatter lives.
    struct TPrepared {
        int FormatIndex = 0;
        bool General = false;
        const TExcelMask* Mask = nullptr;  // null: rendered through Render(index, string, value)
    };
    TPrepared Prepare(int formatIndex, std::u16string_view formatString);
    // The same text as Render(formatIndex, formatString, value) for the prepared format, which
    // was prepared from exactly these.
    std::u16string Render(const TPrepared& prepared, std::u16string_view formatString,
                          double value);
    // The same text into `out`, which is emptied first; its room is kept, so rendering many
    // values into one string makes no new text each time.
    void RenderInto(const TPrepared& prepared, std::u16string_view formatString, double value,
                    std::u16string& out);

    // The general form: up to 15 significant digits, the user's decimal separator.
    std::u16string General(double value) const;

    // Whether numbers under this format display as a date or time.
    bool IsDateTimeFormat(int formatIndex, std::u16string_view formatString);
    // Whether numbers under this date or time format show a day of the calendar rather than only
    // a time of day or a duration, whose serials are the same in both date systems. True for
    // General (a cell stored as a date shows one).
    bool ShowsCalendarDay(int formatIndex, std::u16string_view formatString);

private:
    TRegionalSettings FSettings;
    bool FDate1904;
    struct Cache;
    std::unique_ptr<Cache> FCache;
};

// Whether a format string is the word "General" (any letter case).
bool IsGeneralWord(std::u16string_view format);

// The built-in format string of indexes 0 to 58; nullptr for other indexes.
const char16_t* BuiltInNumberFormat(int formatIndex);

}  // namespace tavrio
