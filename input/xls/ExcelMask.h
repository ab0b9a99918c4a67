#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/xls/NumberLocale.h"

namespace tavrio {

// One element of a parsed number-format section.
enum class TMaskTokenKind : std::uint8_t {
    Literal,     // a character; in dates "/" and ":" become the user's separators
    Text,        // literal text, written as it stands (quoted text, \x, currency)
    Comma,       // a comma: grouping or scaling in numbers, itself in dates
    DigitZero,   // 0
    DigitHash,   // #
    DigitSpace,  // ?
    DecimalPoint,
    Percent,
    NumberStart,  // where the digits that no placeholder takes are written
    Exponent,     // E+ or E-: Char holds 'E' or 'e', Sign '+' or '-'
    General,      // the word General inside a section
    YearShort,    // year % 100 without padding (pictures' y)
    Year2,
    Year4,
    Month,
    Month2,
    MonthShort,
    MonthLong,
    MonthLetter,
    Day,
    Day2,
    DayShort,
    DayLong,
    Hour,
    Hour2,
    Hour12,
    Hour12Two,
    Minute,
    Minute2,
    Second,
    Second2,
    ElapsedHours,  // Width: minimum digits
    ElapsedMinutes,
    ElapsedSeconds,
    AmPmUpper,        // AM/PM
    AmPmLower,        // am/pm
    APUpper,          // A/P
    APLower,          // a/p
    LocaleAmPm,       // the user's AM/PM designator (pictures' tt)
    LocaleAmPmFirst,  // its first character (pictures' t)
};

struct TMaskToken {
    explicit TMaskToken(TMaskTokenKind kind) : Kind(kind) {}

    TMaskTokenKind Kind;
    char16_t Char = 0;
    char16_t Sign = 0;
    int Width = 0;
    std::u16string Text;
};

// A fraction section ("# ?/?", "?/8"): token positions of its parts.
struct TFractionLayout {
    int First = 0;             // first token of the fraction (whole or numerator placeholders)
    int Last = 0;              // last token of the denominator
    bool Mixed = false;        // has whole-number placeholders
    int MaxDenominator = 0;    // from the count of denominator placeholders
    int FixedDenominator = 0;  // written denominator digits ("?/8"), 0 when none
};

struct TMaskSection {
    std::vector<TMaskToken> Tokens;
    bool IsText = false;
    bool Thousands = false;
    bool HasDecimal = false;
    bool Percent = false;
    bool HasExponent = false;
    bool DateTime = false;
    bool Zero = false;  // third section: rendered without the number's digits
    bool HasGeneral = false;
    bool IsFraction = false;
    int Decimals = 0;
    int DecimalPos = -1;
    int ScalingCommas = 0;
    int Color = 0;  // 0 none, else 1 to 8 in the order Black, Cyan, Magenta, White, Blue, Green,
                    // Red, Yellow; kept, not used for text
    int SubSecondDigits = 0;  // fraction-of-second digits a date-time section shows (0 to 3)
    TFractionLayout Fraction;
};

// A number-format string parsed into up to four sections (positive or default, negative, zero,
// text) and the rendering of numbers with them.
class TExcelMask {
public:
    // Parses a format string. Raises TException for a string of 256 characters or more; nothing
    // else fails (unknown letters are literals, unknown bracket contents are ignored).
    static TExcelMask Parse(std::u16string_view format);

    // A mask of one date-time section from a Windows-style date or time picture (M/d/yyyy,
    // h:mm tt, HH:mm:ss, 'quoted' text).
    static TExcelMask FromPicture(std::u16string_view picture);

    // Appends the text of `value`. `date1904` selects the date system of date-time sections.
    void Render(double value, const TNumberLocale& locale, bool date1904,
                std::u16string& out) const;

    // Whether the section a positive number uses shows a date or time.
    bool IsDateTime() const { return FSectionCount > 0 && FSections[0].DateTime; }
    // Whether that section shows a day of the calendar (a year, month or day), not only a time
    // of day or a duration ("h:mm", "[h]:mm:ss").
    bool ShowsCalendarDay() const;

    int SectionCount() const { return FSectionCount; }
    const TMaskSection& Section(int i) const { return FSections[i]; }

private:
    TMaskSection FSections[4];
    int FSectionCount = 0;
    bool FSizeFormat = false;
};

}  // namespace tavrio
