/*
 * Tests TNumberFormatter, which turns a double into text from a format index and format string
 * under a TRegionalSettings. Also tested are the BuiltInNumberFormat table and DecimalDigitsOf,
 * which gives a value's significant digits. Most tests render the same case under en-US and under
 * a European setting, and compare the UTF-8 form of the result with an expected literal. The cases
 * cover General output, the built-in formats, date systems, date and time tokens, number sections,
 * exponent and fraction forms, and date detection. The last test checks DecimalDigitsOf against a
 * reference built on std::to_chars, over fixed hard values and 1.6 million generated ones.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "input/xls/DecimalDigits.h"
#include "input/xls/NumberFormatter.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// Comma decimals, point grouping, dotted day-first dates, 24-hour times.
TRegionalSettings European() {
    // Each field differs from en-US, so a separator taken from the wrong source shows up in the
    // output.
    TRegionalSettings s;
    s.DecimalSeparator = ",";
    s.ThousandSeparator = ".";
    s.DateSeparator = ".";
    s.TimeSeparator = ":";
    s.ShortDateFormat = "dd/MM/yyyy";
    s.ShortTimeFormat = "HH:mm";
    return s;
}

// Indexes from 164 up are not built in, so only the format string matters. For built-in indexes
// the index can win over the string: index 14 with "m/d/yy" follows the regional short date.
constexpr int kCustom = 164;  // a workbook-defined format index

// The result is converted to UTF-8 so that expectations can be narrow literals and failures print
// readably.
std::string Render(TNumberFormatter& f, int index, const char16_t* format, double value) {
    return Utf16ToUtf8(f.Render(index, format, value));
}

// One example: format index, format string, value, and the expected text under en-US and under
// European().
struct TCase {
    int Index;
    const char16_t* Format;
    double Value;
    const char* EnUS;
    const char* Europe;
};

// The documented examples, each under both regional settings.
const TCase kExamples[] = {
    {kCustom, u"#,##0.00", 1234.5, "1,234.50", "1.234,50"},
    {kCustom, u"#,##0.00", -1234.5, "-1,234.50", "-1.234,50"},
    {kCustom, u"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)", "(1.234,50)"},
    {kCustom, u"0.0%", 0.125, "12.5%", "12,5%"},
    {kCustom, u"#,##0,", 1234567, "1,235", "1.235"},
    {kCustom, u"0;-0;\"zero\"", 0, "zero", "zero"},
    {kCustom, u"0.0?", 12.34, "12.34", "12,34"},
    {kCustom, u"0.0?", 12.3, "12.30", "12,30"},
    {kCustom, u"dd/mm/yyyy hh:mm", 44927.75, "01/01/2023 18:00", "01.01.2023 18:00"},
    {kCustom, u"h:mm AM/PM", 44927.75, "6:00 PM", "6:00 PM"},
    {kCustom, u"h AM/PM", 0.5, "12 PM", "12 PM"},
    {14, u"m/d/yy", 44927, "1/1/2023", "01.01.2023"},
    {20, u"h:mm", 44927.75, "6:00 PM", "18:00"},
    {12, u"# ?/?", 5.75, "5 3/4", "5 3/4"},
    {13, u"# ?\?/?\?", 0.3333, "1/3", "1/3"},
    {12, u"# ?/?", 0.01, "0/1", "0/1"},
    {11, u"0.00E+00", 12345, "1.23E+04", "1,23E+04"},
    {0, u"", 0.000001, "1E-6", "1E-6"},
    {0, u"", 1234567.125, "1234567.125", "1234567,125"},
    {kCustom, u"General", 1234.5, "1234.5", "1234,5"},
    {kCustom, u"GENERAL", -0.25, "-0.25", "-0,25"},
    {kCustom, u"general", 1e20, "1E20", "1E20"},
};

TEST(NumberFormatterTest, DocumentedExamplesUnderBothSettings) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    TNumberFormatter europe(European());
    // Indexes 14 and 20 show that built-in date and time indexes use the regional pattern instead
    // of the written string: "m/d/yy" gives "01.01.2023" and "h:mm" gives "18:00" under
    // European().
    for (const TCase& c : kExamples) {
        SCOPED_TRACE(Utf16ToUtf8(c.Format) + " of " + std::to_string(c.Value));
        EXPECT_EQ(Render(us, c.Index, c.Format, c.Value), c.EnUS);
        EXPECT_EQ(Render(europe, c.Index, c.Format, c.Value), c.Europe);
    }
}

// General shows at most 15 significant digits and drops trailing zeros. It uses exponent form at
// 1E15 and above, and below 0.0001. For example, 999999999999999.9 rounds at 15 digits to 1E15,
// and 0.00009 gives "9E-5". Negative zero prints "0", and NaN and both infinities print "#NUM!".
TEST(NumberFormatterTest, GeneralForm) {
    const double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1, "-1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-123.456, "-123.456"},
        {123456789012345, "123456789012345"},
        {999999999999999, "999999999999999"},
        {12345678901234.5, "12345678901234.5"},
        {0.123456789012345, "0.123456789012345"},
        {1234567890123456, "1.23456789012346E15"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00009, "9E-5"},
        {-1.5e-7, "-1.5E-7"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {-std::numeric_limits<double>::max(), "-1.79769313486232E308"},
        {std::numeric_limits<double>::min(), "2.2250738585072E-308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::nan(""), "#NUM!"},
        {kInf, "#NUM!"},
        {-kInf, "#NUM!"},
    };
    TNumberFormatter us(TRegionalSettings::EnUS());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Utf16ToUtf8(us.General(c.Value)), c.Text);
        // Index 0 with an empty string must give exactly the same text as General.
        EXPECT_EQ(Render(us, 0, u"", c.Value), c.Text);
    }
    TNumberFormatter europe(European());
    // The regional decimal separator is used inside exponent form too.
    EXPECT_EQ(Utf16ToUtf8(europe.General(-2.5e-9)), "-2,5E-9");
    EXPECT_EQ(Utf16ToUtf8(europe.General(0.5)), "0,5");
}

TEST(NumberFormatterTest, NotFiniteValuesUnderEveryKindOfFormat) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    // These indexes cover General, grouped decimals, scientific, fraction, date, time, date-time
    // and elapsed time. A value that is not finite gives "#NUM!" under every one of them.
    for (int index : {0, 4, 11, 12, 14, 20, 22, 46}) {
        const char16_t* format = BuiltInNumberFormat(index);
        EXPECT_EQ(Render(us, index, format, std::nan("")), "#NUM!") << index;
        EXPECT_EQ(Render(us, index, format, -INFINITY), "#NUM!") << index;
    }
}

// Built-in formats 0 to 49 under en-US, for a positive, a negative, zero and a small value
// (date and time formats: 1 January 2023 18:00 and a few times).
TEST(NumberFormatterTest, BuiltInFormats) {
    struct TRow {
        int Index;
        std::vector<std::pair<double, const char*>> Cases;
    };
    // (1 + 0.5 + 30/3600) hours divided by 24 gives about 0.0628472 days, which is 1:30:30.
    const double kTime = (1 + 30.0 / 60 + 30.0 / 3600) / 24;  // 1:30:30
    const std::vector<std::pair<double, const char*>> general = {
        {1234.5, "1234.5"}, {-1234.5, "-1234.5"}, {0, "0"}, {0.5, "0.5"}};
    // Rounding starts from the value's 15 significant digits. So 2.675 under index 4 gives "2.68",
    // although the nearest double lies just below 2.675. Index 9 multiplies by 100: 12.345 becomes
    // 1234.5, which rounds half up to "1235%". Index 48 keeps exponents at multiples of 3: 0.5
    // gives "500.0E-3". Indexes 41 to 44 pad with spaces for "_(" and show a zero as "-".
    std::vector<TRow> rows = {
        {0, general},
        {1, {{1234.5, "1235"}, {-1234.5, "-1235"}, {0, "0"}, {0.5, "1"}}},
        {2, {{1234.5, "1234.50"}, {-1234.5, "-1234.50"}, {0, "0.00"}, {0.005, "0.01"}}},
        {3, {{1234.5, "1,235"}, {-1234567.8, "-1,234,568"}, {0, "0"}, {0.4, "0"}}},
        {4, {{1234.5, "1,234.50"}, {-1234.5, "-1,234.50"}, {0, "0.00"}, {2.675, "2.68"}}},
        {5, {{1234.5, "$1,235"}, {-1234.5, "($1,235)"}, {0, "$0"}}},
        {6, {{1234.5, "$1,235"}, {-1234.5, "($1,235)"}, {0, "$0"}}},
        {7, {{1234.5, "$1,234.50"}, {-1234.5, "($1,234.50)"}, {0, "$0.00"}}},
        {8, {{1234.5, "$1,234.50"}, {-1234.5, "($1,234.50)"}, {0, "$0.00"}}},
        {9, {{0.125, "13%"}, {-0.5, "-50%"}, {0, "0%"}, {12.345, "1235%"}}},
        {10, {{0.125, "12.50%"}, {-0.5, "-50.00%"}, {0, "0.00%"}}},
        {11, {{1234.5, "1.23E+03"}, {-1234.5, "-1.23E+03"}, {0, "0.00E+00"}, {0.5, "5.00E-01"}}},
        {12, {{1234.5, "1234 1/2"}, {-1234.5, "-1234 1/2"}, {0, "0"}, {0.3333, "1/3"}}},
        {13, {{1234.5, "1234 1/2"}, {3.14159, "3 1/7"}, {0.35, "7/20"}, {-0.25, "-1/4"}}},
        {14, {{44927.75, "1/1/2023"}, {45291, "12/31/2023"}}},
        {15, {{44927.75, "1-Jan-23"}, {45291, "31-Dec-23"}}},
        {16, {{44927.75, "1-Jan"}}},
        {17, {{44927.75, "Jan-23"}}},
        {18, {{44927.75, "6:00 PM"}, {0, "12:00 AM"}, {kTime, "1:30 AM"}}},
        {19, {{44927.75, "6:00:00 PM"}, {kTime, "1:30:30 AM"}}},
        {20, {{44927.75, "6:00 PM"}, {kTime, "1:30 AM"}}},
        {21, {{44927.75, "18:00:00"}, {kTime, "1:30:30"}}},
        {22, {{44927.75, "1/1/23 18:00"}}},
        {37, {{1234.5, "1,235"}, {-1234.5, "(1,235)"}, {0, "0"}}},
        {38, {{1234.5, "1,235"}, {-1234.5, "(1,235)"}, {0, "0"}}},
        {39, {{1234.5, "1,234.50"}, {-1234.5, "(1,234.50)"}, {0, "0.00"}}},
        {40, {{1234.5, "1,234.50"}, {-1234.5, "(1,234.50)"}, {0, "0.00"}}},
        {41, {{1234.5, " 1,235"}, {-1234.5, " (1,235)"}, {0, " -"}}},
        {42, {{1234.5, "$ 1,235"}, {-1234.5, "$ (1,235)"}, {0, "$ -"}}},
        {43, {{1234.5, " 1,234.50"}, {-1234.5, " (1,234.50)"}, {0, " -  "}}},
        {44, {{1234.5, "$ 1,234.50"}, {-1234.5, "$ (1,234.50)"}, {0, "$ -  "}}},
        {45, {{kTime, "30:30"}, {44927.75, "00:00"}}},
        {46, {{kTime, "1:30:30"}, {1.5, "36:00:00"}, {0, "0:00:00"}}},
        {47, {{12.34 / 86400, "00:12.3"}, {kTime, "30:30.0"}}},
        {48, {{12345, "12.3E+3"}, {1234.5, "1.2E+3"}, {0.5, "500.0E-3"}, {-12345, "-12.3E+3"}}},
        {49, general},
    };
    // Indexes 23 to 36 are expected to have a table entry that renders like General.
    for (int index = 23; index <= 36; ++index) {
        rows.push_back({index, general});
    }
    TNumberFormatter us(TRegionalSettings::EnUS());
    for (const TRow& row : rows) {
        const char16_t* format = BuiltInNumberFormat(row.Index);
        // A null entry would mean that the table lacks an index the test expects.
        ASSERT_NE(format, nullptr);
        for (const auto& [value, text] : row.Cases) {
            EXPECT_EQ(Render(us, row.Index, format, value), text)
                << "format " << row.Index << " of " << value;
        }
    }
}

TEST(NumberFormatterTest, BuiltInTable) {
    EXPECT_EQ(BuiltInNumberFormat(-1), nullptr);
    EXPECT_EQ(BuiltInNumberFormat(59), nullptr);
    EXPECT_EQ(std::u16string(BuiltInNumberFormat(0)), u"");
    EXPECT_EQ(std::u16string(BuiltInNumberFormat(13)), u"# ?\?/?\?");
    EXPECT_EQ(std::u16string(BuiltInNumberFormat(44)),
              u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)");
    EXPECT_EQ(std::u16string(BuiltInNumberFormat(49)), u"@");
    for (int index = 50; index <= 58; ++index) {
        EXPECT_EQ(std::u16string(BuiltInNumberFormat(index)), u"") << index;
    }
}

// The limit is 255 UTF-16 units. "0" followed by 254 literal x's renders the 5 as "5" plus the 254
// x's, giving 255 characters. One more character throws.
TEST(NumberFormatterTest, FormatStringOf256CharactersFails) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    const std::u16string longest = u"0" + std::u16string(254, u'x');
    EXPECT_EQ(us.Render(kCustom, longest, 5).size(), 255u);
    const std::u16string tooLong = longest + u"x";
    try {
        us.Render(kCustom, tooLong, 5);
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "Format string more than 255 characthers");
    }
    // A format string that is too long makes IsDateTimeFormat return false instead of throwing.
    EXPECT_FALSE(us.IsDateTimeFormat(kCustom, tooLong));
}

TEST(NumberFormatterTest, DateSystems) {
    TNumberFormatter f1900(TRegionalSettings::EnUS(), false);
    TNumberFormatter f1904(TRegionalSettings::EnUS(), true);
    const char16_t* format = u"yyyy-mm-dd hh:mm:ss";
    // Serial 0 is 30 December 1899 in the 1900 system and 1 January 1904 in the 1904 system. For
    // the same moment, the two serials differ by 1462 days.
    EXPECT_EQ(Render(f1900, kCustom, format, 0), "1899-12-30 00:00:00");
    EXPECT_EQ(Render(f1904, kCustom, format, 0), "1904-01-01 00:00:00");
    // The 1900 system's serials 1 to 60 are the days a spreadsheet shows, 29 February 1900
    // included; from 61 on the count is a plain one.
    EXPECT_EQ(Render(f1900, kCustom, format, 1), "1900-01-01 00:00:00");
    EXPECT_EQ(Render(f1900, kCustom, format, 59.5), "1900-02-28 12:00:00");
    // Serial 60 gives 29 February 1900, the day between 28 February (59) and 1 March (61).
    EXPECT_EQ(Render(f1900, kCustom, format, 60), "1900-02-29 00:00:00");
    EXPECT_EQ(Render(f1900, kCustom, format, 61), "1900-03-01 00:00:00");
    // Weekdays are counted from serial 0 as 30 December 1899, a Saturday, so serial 1 is a Sunday
    // although it shows as 1 January.
    EXPECT_EQ(Render(f1900, kCustom, u"dddd d mmmm", 1), "Sunday 1 January");
    // 1904 is a leap year: from 1 January, 59 days gives 29 February.
    EXPECT_EQ(Render(f1904, kCustom, format, 59), "1904-02-29 00:00:00");
    EXPECT_EQ(Render(f1900, kCustom, format, 44927.75), "2023-01-01 18:00:00");
    EXPECT_EQ(Render(f1904, kCustom, format, 44927.75 - 1462), "2023-01-01 18:00:00");
    EXPECT_EQ(Render(f1904, 14, u"m/d/yy", 0), "1/1/1904");
    // 43465.5 + 1462 = 44927.5, which is noon on 1 January 2023.
    EXPECT_EQ(Render(f1904, 22, BuiltInNumberFormat(22), 43465.5), "1/1/23 12:00");
    // Elapsed time does not depend on the date system.
    EXPECT_EQ(Render(f1904, 46, BuiltInNumberFormat(46), 1.5), "36:00:00");
    TNumberFormatter switched(TRegionalSettings::EnUS());
    // Switching the date system after construction applies to later renders: serial 1 becomes 2
    // January 1904.
    switched.SetDate1904(true);
    EXPECT_TRUE(switched.Date1904());
    EXPECT_EQ(Render(switched, kCustom, format, 1), "1904-01-02 00:00:00");
}

// A date format used on a serial below 0 or past 2958465.5, which is midday on 31 December 9999,
// falls back to the General form. In the 1904 system the upper limit moves down by 1462, so
// 2957004 also falls back. Built-in date, time and elapsed indexes follow the same rule.
TEST(NumberFormatterTest, SerialsOutsideTheCalendarGiveTheGeneralForm) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    TNumberFormatter f1904(TRegionalSettings::EnUS(), true);
    const char16_t* format = u"dd/mm/yyyy hh:mm";
    EXPECT_EQ(Render(us, kCustom, format, -1), "-1");
    EXPECT_EQ(Render(us, kCustom, format, -0.25), "-0.25");
    EXPECT_EQ(Render(us, kCustom, format, 2958465.5), "31/12/9999 12:00");
    EXPECT_EQ(Render(us, kCustom, format, 2958466), "2958466");
    EXPECT_EQ(Render(us, kCustom, format, 1e300), "1E300");
    EXPECT_EQ(Render(us, 14, u"", -5), "-5");
    EXPECT_EQ(Render(us, 20, u"", 1e20), "1E20");
    EXPECT_EQ(Render(f1904, kCustom, format, 2958466 - 1462), "2957004");
    EXPECT_EQ(Render(us, 46, BuiltInNumberFormat(46), -1), "-1");
}

// "m" means minutes when it follows an hour or comes before seconds, and month otherwise. "mmmmm"
// gives the first letter of the month. An AM/PM or A/P token switches to the 12-hour clock and
// keeps its own letter case. Color codes, "[$-409]" and an "h" inside a number format produce no
// text, and the first section serves positive values.
TEST(NumberFormatterTest, DateAndTimeTokens) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    TNumberFormatter europe(European());
    // 45000 is 15 March 2023. (13 + 5/60 + 9/3600) / 24 adds 13:05:09.
    const double t = 45000 + (13 + 5.0 / 60 + 9.0 / 3600) / 24;  // Wed 15 Mar 2023 13:05:09
    const struct {
        const char16_t* Format;
        double Value;
        const char* Text;
    } cases[] = {
        {u"dddd, mmmm d, yyyy", t, "Wednesday, March 15, 2023"},
        {u"ddd dd mmm yy", t, "Wed 15 Mar 23"},
        {u"mmmmm", t, "M"},
        {u"m/d/yyyy h:m:s", t, "3/15/2023 13:5:9"},
        {u"hh:mm:ss a/p", t, "01:05:09 p"},
        {u"h:mm am/pm", t, "1:05 pm"},
        {u"h:mm A/P", 0.25, "6:00 A"},
        {u"h \"h\" m \"min\"", t, "13 h 5 min"},
        {u"yyyy\\/mm", t, "2023/03"},
        {u"mm:ss", t, "05:09"},
        {u"[h]:mm", 1.9999, "47:59"},
        {u"[h]:mm", 1.999999, "48:00"},
        {u"[h]:mm:ss", 1.9999999, "48:00:00"},
        {u"[h]", 1.75 / 24, "1"},
        {u"[mm]:ss", 90.4 / 86400, "01:30"},
        {u"[s]", 90.5 / 86400, "91"},
        {u"hh:mm:ss.000", 0.5 + 0.1234 / 86400, "12:00:00.123"},
        {u"ss.00", 59.996 / 86400, "00.00"},
        {u"[Red]d-mmm-yyyy;[Blue]0", t, "15-Mar-2023"},
        {u"[$-409]mmmm yyyy", t, "March 2023"},
        {u"0.00 h", 1.5, "1.50 "},
    };
    // Time is rounded to the finest unit the format shows, whole seconds or written fractions of a
    // second, before the larger units are cut down. 1.9999 days is 172791.36 s, which rounds to
    // 172791 s and shows "47:59". 1.999999 days is 172799.91 s, which rounds up to "48:00". In
    // "ss.00", 59.996 s rounds to 60.00 and shows "00.00".
    for (const auto& c : cases) {
        EXPECT_EQ(Render(us, kCustom, c.Format, c.Value), c.Text) << Utf16ToUtf8(c.Format);
    }
    // Under European() the fraction of a second uses the regional decimal comma, and "/" in the
    // format becomes the regional date separator.
    EXPECT_EQ(Render(europe, kCustom, u"dd/mm/yyyy hh:mm:ss.0", t + 0.25 / 86400),
              "15.03.2023 13:05:09,3");
    // Index 20 uses the regional ShortTimeFormat, so the time shows on the 24-hour clock.
    EXPECT_EQ(Render(europe, 20, u"h:mm", t), "13:05");
    EXPECT_EQ(Render(europe, kCustom, u"dd.mm.yyyy", t), "15.03.2023");
    // A literal "." between date parts stays a point, but the point before fractional seconds
    // becomes the decimal comma.
    EXPECT_EQ(Render(europe, kCustom, u"yyyy.mm.dd hh:mm:ss.00", t), "2023.03.15 13:05:09,00");
}

// A comma after the last digit placeholder divides by 1000 each time: 1234567 under "0.0,,"
// becomes 1.234567, shown as "1.2". "#" placeholders with no digit left print nothing. Beyond 15
// significant digits, zeros are printed. Where a negative section is written, it shows no minus
// sign of its own. A single section puts the minus before its leading text: "-Total: 5". The
// "##,_b_y_t_e_s" format picks a unit in steps of 1024: 1536 / 1024 = 1.5 gives "1.50 kb".
TEST(NumberFormatterTest, NumberSections) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    const struct {
        const char16_t* Format;
        double Value;
        const char* Text;
    } cases[] = {
        {u"0.00;[Red]-0.00;\"nil\";\"text\"@", -2.5, "-2.50"},
        {u"0.00;[Red]-0.00;\"nil\"", 0, "nil"},
        {u"0;(0)", 0, "0"},
        {u"0.0,,\" M\"", 1234567, "1.2 M"},
        {u"0,", 1234567, "1235"},
        {u"#,##0", 123456789, "123,456,789"},
        {u"000-0000", 5, "000-0005"},
        {u"00000", 42, "00042"},
        {u"\"$\"#,##0.00", 1234.5, "$1,234.50"},
        {u"[$€-407] #,##0.00", 1234.5, "€ 1,234.50"},
        {u"[$kr-41D] 0", 3, "kr 3"},
        {u"#,##0.00 [$USD]", 5, "5.00 $USD"},
        {u"0 \\k\\g", 12, "12 kg"},
        {u"0.000", 1.0005, "1.001"},
        {u"0.00", -0.001, "-0.00"},
        {u"0", 1e20, "100000000000000000000"},
        {u"0.00", 1234567890123456789.0, "1234567890123460000.00"},
        {u"0.0000000000", 0.1, "0.1000000000"},
        {u"#", 0, "0"},
        {u"0.00%;-0.00%", -0.0125, "-1.25%"},
        {u"0.00%;0.00%", -0.0125, "1.25%"},
        {u"\"Total: \"0", -5, "-Total: 5"},
        {u"(###) ###-####", 2125551234, "(212) 555-1234"},
        {u"(###) ###-####", 5551234, "() 555-1234"},
        {u"General;(General)", -3.5, "(3.5)"},
        {u"\"Total: \"General", 7, "Total: 7"},
        {u"\"unterminated", 7, "7"},
        {u"[Blue", 7, "7"},
        {u"0;;", -7, "-7"},
        {u"@", 1.5, "1.5"},
        {u"##,_b_y_t_e_s", 0, "0 bytes"},
        {u"##,_b_y_t_e_s", 1000.4, "1000 bytes"},
        {u"##,_b_y_t_e_s", 1536, "1.50 kb"},
        {u"##,_b_y_t_e_s", 3 * 1048576.0, "3.00 Mb"},
        {u"##,_b_y_t_e_s", 5 * 1073741824.0, "5.00 Gb"},
        {u"0.0;-0.0;0.0;@;0.00", 1.25, "1.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Render(us, kCustom, c.Format, c.Value), c.Text) << Utf16ToUtf8(c.Format);
    }
    TNumberFormatter europe(European());
    EXPECT_EQ(Render(europe, kCustom, u"##,_b_y_t_e_s", 1536), "1,50 kb");
    EXPECT_EQ(Render(europe, kCustom, u"#,##0.000", -9876543.21), "-9.876.543,210");
    // Outputs longer than any working buffer.
    const std::string max = Render(us, kCustom, u"#,##0", std::numeric_limits<double>::max());
    EXPECT_EQ(max.size(), 309u + 102u);
    EXPECT_EQ(max.substr(0, 24), "179,769,313,486,232,000,");
    const std::u16string zeros = u"0." + std::u16string(250, u'0');
    // 1e-300 under 250 decimal places rounds to zero: "0." plus 250 zeros is 252 characters.
    EXPECT_EQ(us.Render(kCustom, zeros, 1e-300).size(), 252u);
    const std::u16string quoted = u"\"" + std::u16string(200, u'x') + u"\"#,##0";
    // There are 200 literal x's, and 1e100 has 101 digits in 34 groups, which adds 33 separators.
    EXPECT_EQ(us.Render(kCustom, quoted, 1e100).size(), 200u + 101u + 33u);
}

// Choices the format rules leave open: custom exponent formats, fractions of negative numbers
// and in custom sections, and the rounding of elapsed time (covered in DateAndTimeTokens).
TEST(NumberFormatterTest, ExponentAndFractionChoices) {
    // When rounding the mantissa reaches the next power of ten, it is normalised again: 9.999
    // gives 10.0, shown as "1.00E+01". With "E-", the exponent's sign shows only when it is
    // negative. With "##0.0E+0" the exponent is a multiple of 3, so 999999 rounds to 1000.0E+3 and
    // shows "1.0E+6". Under "# ?/8", 3.4 has a fraction of 0.4 × 8 = 3.2, giving "3 3/8". Under "#
    // ?/4", 2.9 has 0.9 × 4 = 3.6, which becomes 4/4 and is carried into "3". Without "#", the
    // whole part goes into the numerator: 2.5 gives "5/2".
    TNumberFormatter us(TRegionalSettings::EnUS());
    const struct {
        int Index;
        const char16_t* Format;
        double Value;
        const char* Text;
    } cases[] = {
        {kCustom, u"0.00E+00", 0.000123, "1.23E-04"},
        {kCustom, u"0.00E+00", 9.999, "1.00E+01"},
        {kCustom, u"0.00E+00", -1e-300, "-1.00E-300"},
        {kCustom, u"0.0E-0", 1234, "1.2E3"},
        {kCustom, u"0.0E-0", 0.01234, "1.2E-2"},
        {kCustom, u"##0.0E+0", 12345, "12.3E+3"},
        {kCustom, u"##0.0E+0", 0.00012, "120.0E-6"},
        {kCustom, u"##0.0E+0", 999999, "1.0E+6"},
        {kCustom, u"00.00E+00", 12345, "12.35E+03"},
        {kCustom, u"0E+0", 5, "5E+0"},
        {11, u"0.00E+00", std::numeric_limits<double>::max(), "1.80E+308"},
        {12, u"# ?/?", -5.75, "-5 3/4"},
        {12, u"# ?/?", -0.25, "-1/4"},
        {12, u"# ?/?", 7, "7"},
        {12, u"# ?/?", 0.9999, "1/1"},
        {13, u"# ?\?/?\?", 1e300, "1E300"},
        {kCustom, u"# ?/?", 5.75, "5 3/4"},
        {kCustom, u"# ?\?/?\?", -2.1, "-2 1/10"},
        {kCustom, u"?/?", 2.5, "5/2"},
        {kCustom, u"# ?/8", 3.4, "3 3/8"},
        {kCustom, u"# ?/4", 2.9, "3"},
        {kCustom, u"0 ?/100 \"in\"", 1.25, "1 25/100 in"},
        {kCustom, u"# ?/?;(# ?/?)", -1.5, "(1 1/2)"},
        {kCustom, u"????\?/????\?", 123456789012.5, "123456789012 1/2"},
        {kCustom, u"?/99999", 1e14 + 0.5, "100000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Render(us, c.Index, c.Format, c.Value), c.Text)
            << Utf16ToUtf8(c.Format) << " of " << c.Value;
    }
}

// Fraction formats written in the workbook show the nearest fraction within their denominator
// limit (or their written denominator); the built-in formats 12 and 13 keep their tolerant
// search, whose answer may lie farther off.
TEST(NumberFormatterTest, WorkbookFractionFormatsShowTheNearestFraction) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    const struct {
        int Index;
        const char16_t* Format;
        double Value;
        const char* Text;
    } cases[] = {
        // Nearest within 9, 99, 999 by the count of denominator placeholders.
        {kCustom, u"# ?/?", 12.3, "12 2/7"},
        {kCustom, u"# ?\?/?\?", -123.456, "-123 31/68"},
        {kCustom, u"# ?\?\?/?\?\?", 1234.567, "1234 512/903"},
        {kCustom, u"# ?\?/?\?", 3.14159265, "3 14/99"},
        {kCustom, u"# ?\?\?/?\?\?", 3.14159265, "3 16/113"},
        {kCustom, u"# ?/?", 0.15, "1/7"},
        {kCustom, u"# ?/?", -0.3, "-2/7"},
        {kCustom, u"?/?", 12.3, "86/7"},
        {kCustom, u"?\?/?\?", -0.456, "-31/68"},
        {kCustom, u"# ?/?;[Red]-# ?/?", -12.3, "-12 2/7"},
        // A value whose nearest fraction is 0 or 1 shows the whole number alone.
        {kCustom, u"# ?/?", 0.999, "1"},
        {kCustom, u"# ?/?", 2.96, "3"},
        {kCustom, u"# ?/?", -2.96, "-3"},
        {kCustom, u"# ?/?", 0.04, "0"},
        {kCustom, u"# ?/?", -0.04, "0"},
        {kCustom, u"# ?\?\?/?\?\?", 7.0004, "7"},
        {kCustom, u"?/?", 5.97, "6"},
        // Written denominators are kept as they stand.
        {kCustom, u"# ?/8", 3.4, "3 3/8"},
        {kCustom, u"# ?/8", -3.4, "-3 3/8"},
        {kCustom, u"?/8", 2.3, "18/8"},
        {kCustom, u"# ?\?/100", 0.456, "46/100"},
        {kCustom, u"# ?/4", -1.9, "-2"},
        // The built-in formats 12 and 13: the tolerant search, unchanged.
        {12, u"# ?/?", 12.3, "12 1/3"},
        {13, u"# ?\?/?\?", -123.456, "-123 26/57"},
        {12, u"# ?/?", 0.9999, "1/1"},
        {12, u"# ?/?", 0.04, "0/1"},
        {13, u"# ?\?/?\?", 3.14159265, "3 1/7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Render(us, c.Index, c.Format, c.Value), c.Text)
            << "format " << c.Index << " " << Utf16ToUtf8(c.Format) << " of " << c.Value;
    }
}

// Literal text outside the Basic Multilingual Plane... no: literal text in the format passes
// through as written. The non-breaking space separator is one UTF-16 unit but two UTF-8 bytes.
// Replacing LongMonthNames[0] changes what "mmmm" prints for January.
TEST(NumberFormatterTest, UnicodeFormatTextIsKept) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    EXPECT_EQ(Render(us, kCustom, u"0.0 \"₽ – 日本\"", 2), "2.0 ₽ – 日本");
    EXPECT_EQ(Render(us, kCustom, u"yyyy\"年\"m\"月\"d\"日\"", 44927), "2023年1月1日");
    TRegionalSettings russian;
    russian.DecimalSeparator = ",";
    russian.ThousandSeparator = "\u00a0";
    russian.LongMonthNames[0] = "января";
    TNumberFormatter ru(russian);
    EXPECT_EQ(Render(ru, kCustom, u"#,##0.00", 1234567.5), "1\u00a0234\u00a0567,50");
    EXPECT_EQ(Render(ru, kCustom, u"d mmmm yyyy", 44927), "1 января 2023");
}

TEST(NumberFormatterTest, IsDateTimeFormat) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    // Indexes 14, 20, 22 and 46 count as date or time formats whatever string comes with them.
    EXPECT_TRUE(us.IsDateTimeFormat(14, u"0.00"));  // index 14 whatever its string
    EXPECT_TRUE(us.IsDateTimeFormat(20, u""));
    EXPECT_TRUE(us.IsDateTimeFormat(22, BuiltInNumberFormat(22)));
    EXPECT_TRUE(us.IsDateTimeFormat(46, BuiltInNumberFormat(46)));
    EXPECT_TRUE(us.IsDateTimeFormat(kCustom, u"[$-409]d mmm yyyy;@"));
    EXPECT_FALSE(us.IsDateTimeFormat(0, u""));
    EXPECT_FALSE(us.IsDateTimeFormat(11, BuiltInNumberFormat(11)));
    EXPECT_FALSE(us.IsDateTimeFormat(4, BuiltInNumberFormat(4)));
    // An "h" after a number placeholder, the word General, and date letters inside quotes do not
    // make a custom format a date. Date tokens after a "[$-409]" tag do.
    EXPECT_FALSE(us.IsDateTimeFormat(kCustom, u"0.00 h"));
    EXPECT_FALSE(us.IsDateTimeFormat(kCustom, u"General"));
    EXPECT_FALSE(us.IsDateTimeFormat(kCustom, u"\"day\"0"));
}

TEST(NumberFormatterTest, CachedFormatsGiveTheSameText) {
    TNumberFormatter us(TRegionalSettings::EnUS());
    // Three rounds on one formatter check that a format rendered again gives the same text as its
    // first use. Two formats that differ by one placeholder must not be confused.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Render(us, kCustom, u"0.0", 1.25), "1.3");
        EXPECT_EQ(Render(us, kCustom, u"0.00", 1.25), "1.25");
        EXPECT_EQ(Render(us, kCustom, u"d/m/yyyy", 44927), "1/1/2023");
    }
}

// The 15 significant digits of a value, as the shortest round-trip form (or its 15-digit rounding
// when that is longer) gives them: the reference the fast digit path must match exactly.
TDecimalDigits ReferenceDigits(double value) {
    // Zero returns an empty result. Other values first take the shortest round-trip scientific
    // form. If that has more than 15 digits, or the value is below the smallest normal double, the
    // value is formatted again with 14 digits after the point, and trailing zeros are then
    // trimmed. Example: 0.1 + 0.2 is first 3.0000000000000004e-01 (17 digits), then
    // 3.00000000000000e-01, which trims to digits "3" with exponent -1. A subnormal such as
    // 4.9e-324 becomes 4.94065645841247e-324, matching the General test.
    TDecimalDigits out;
    if (value == 0) {
        return out;
    }
    char buffer[40];
    auto read = [&](const char* end) {
        out.Count = 0;
        const char* p = buffer;
        // Digits are copied up to the 'e', skipping the decimal point. Any other character, a
        // minus sign included, would be copied as a digit.
        for (; p != end && *p != 'e'; ++p) {
            if (*p != '.') {
                out.Digits[out.Count++] = *p;
            }
        }
        // std::from_chars does not accept a leading '+', so it is stepped over.
        const char* exponent = p + 1 + (p[1] == '+');
        std::from_chars(exponent, end, out.Exponent);
    };
    read(std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr);
    if (out.Count > 15 || value < std::numeric_limits<double>::min()) {
        read(std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                           14)
                 .ptr);
    }
    while (out.Count > 0 && out.Digits[out.Count - 1] == '0') {
        --out.Count;
    }
    return out;
}

TEST(NumberFormatterTest, FifteenDigitsOfEveryMagnitude) {
    auto same = [](double value) {
        const TDecimalDigits got = DecimalDigitsOf(value);
        const TDecimalDigits want = ReferenceDigits(value);
        return got.Count == want.Count && got.Exponent == want.Exponent &&
               std::string_view(got.Digits, static_cast<std::size_t>(got.Count)) ==
                   std::string_view(want.Digits, static_cast<std::size_t>(want.Count));
    };
    // Ties and near-ties at the 15th digit, powers of ten and their neighbours, the edges of the
    // scaled range, values as sheets hold them.
    std::vector<double> values = {1.005, 1.000030517578125, 0.1, 0.3, 2.675, 1e-5, 1e15,
                                  999999999999999.5, 99999999999999.95, 9.9999999999999995,
                                  0.000099999999999999995, 123456.785, 1950.3, 0.1 + 0.2,
                                  1.0 / 3, 2.0 / 3, 4.35, 8.875, 1234567.891, 4.9e-324,
                                  1.7976931348623157e308, 2.2250738585072014e-308};
    // For each power of ten from 1e-8 to 1e17, this adds the power, its neighbour one step below
    // and one step above, and a value just under the next power.
    for (int p = -8; p <= 17; ++p) {
        const double power = std::pow(10.0, p);
        values.insert(values.end(), {power, std::nextafter(power, 0.0),
                                     std::nextafter(power, 1e300), power * 9.999999999999999});
    }
    // A fixed seed makes every run test the same values.
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-7, 16);
    std::uniform_int_distribution<long long> cents(0, 100'000'000'000LL);
    for (int i = 0; i < 400'000; ++i) {
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
        values.push_back(static_cast<double>(cents(random)) / 100);  // money
        // Values from 0 to 99.999 in thousandths, plus 0.0005, which places them on ties at the
        // fourth decimal.
        values.push_back(static_cast<double>(cents(random) % 100'000) / 1000 + 0.0005);
        // Doubles of every bit pattern in the range.
        const double bits = std::bit_cast<double>(random() >> 2 | 0x3E00000000000000ULL);
        values.push_back(bits);
    }
    int failures = 0;
    for (const double value : values) {
        // Only the first ten mismatches are reported in detail, while every mismatch is counted.
        if (!same(std::fabs(value)) && ++failures <= 10) {
            const TDecimalDigits got = DecimalDigitsOf(std::fabs(value));
            const TDecimalDigits want = ReferenceDigits(std::fabs(value));
            ADD_FAILURE() << std::setprecision(17) << value << ": "
                          << std::string_view(got.Digits, static_cast<std::size_t>(got.Count))
                          << "e" << got.Exponent << " instead of "
                          << std::string_view(want.Digits, static_cast<std::size_t>(want.Count))
                          << "e" << want.Exponent;
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tavrio
