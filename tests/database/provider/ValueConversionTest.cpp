/*
 * Checks how user-entered texts, numeric cell values and date serials are converted into the
 * values stored for a column type. Each table test runs its cases through the function under test.
 * It renders the resulting TStoredValue with Show, or records "error" when a TException escapes,
 * and compares that string with the expected one. A failing case reports its input and column type
 * instead of stopping the loop. Separate tests pin the exact wording of failure messages and the
 * round trip between stored date texts and day counts.
 */
#include "database/provider/ValueConversion.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>

#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// In these settings the comma is the decimal separator and the dot groups thousands and separates
// dates. So a dotted day-first date parses, while a US-style date or a plain "1.5" is refused.
TRegionalSettings German() {
    TRegionalSettings s;
    s.DecimalSeparator = ",";
    s.ThousandSeparator = ".";
    s.DateSeparator = ".";
    s.ShortDateFormat = "dd.MM.yyyy";
    s.ShortTimeFormat = "HH:mm";
    return s;
}

// Only the decimal separator, thousand separator and short date format are set; the other fields
// keep whatever a default-constructed TRegionalSettings holds.
TRegionalSettings French() {
    TRegionalSettings s;
    s.DecimalSeparator = ",";
    s.ThousandSeparator = "\xE2\x80\xAF";  // narrow no-break space
    s.ShortDateFormat = "dd/MM/yyyy";
    return s;
}

TColumnType Type(TAccessType type, int size = 0, int precision = 18, int scale = 0) {
    return TColumnType{type, size, precision, scale};
}

// Renders a stored value as its alternative tag and value, so cases can be compared as plain
// strings. The last branch reads the string alternative once null, integer and double are ruled
// out.
std::string Show(const TStoredValue& value) {
    if (std::holds_alternative<TStoredNull>(value)) {
        return "null";
    }
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return "int " + std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&value)) {
        char buffer[64];
        // to_chars without a format gives the shortest text that reads back to the same double,
        // choosing fixed or scientific by length. So 0.0002 shows as "2e-04" and 1e300 as
        // "1e+300".
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return "real " + std::string(buffer, end);
    }
    return "text " + std::get<std::string>(value);
}

struct TCase {
    const char* Text;
    TColumnType Column;
    const char* Expected;  // Show() of the result, or "error"
    TRegionalSettings Settings = TRegionalSettings::EnUS();
};

// Dates come back as year-month-day 24-hour text, and a time alone takes the day 1899-12-30.
// Two-digit years 24 and 45 land in 2024 and 1945, while impossible dates and hours, and a bare
// day number, are refused. Yes/no words, "1" and "-1" store -1, and their opposites store 0. Text
// keeps its spaces, and its length limit counts characters, not UTF-8 bytes.
TEST(ValueConversionTest, ConvertsDisplayTextsToColumnTypes) {
    // Integer columns round half to even (2.5 to 2, 3.5 to 4, -2.5 to -2) and then check the
    // column's range. Parentheses, a trailing minus, a currency sign and grouping are accepted.
    // Blank text is null for numbers but an empty string for Text. Currency keeps four decimals,
    // half to even (0.00005 to 0, 0.00015 to 0.0002). Decimal(5,2) leaves three integer digits, so
    // 1234.5 fails, and scale 0 yields an integer. The 28-digit Decimal comes back as text because
    // a double cannot hold all its digits.
    const TCase cases[] = {
        // integers, with rounding half to even and ranges
        {"42", Type(TAccessType::Long), "int 42"},
        {" -7 ", Type(TAccessType::Long), "int -7"},
        {"1,234,567", Type(TAccessType::Long), "int 1234567"},
        {"2.5", Type(TAccessType::Long), "int 2"},
        {"3.5", Type(TAccessType::Long), "int 4"},
        {"-2.5", Type(TAccessType::Long), "int -2"},
        {"2.5000001", Type(TAccessType::Long), "int 3"},
        {"1e3", Type(TAccessType::Long), "int 1000"},
        {"2147483647", Type(TAccessType::Long), "int 2147483647"},
        {"2147483648", Type(TAccessType::Long), "error"},
        {"-2147483648", Type(TAccessType::Counter), "int -2147483648"},
        {"255", Type(TAccessType::Byte), "int 255"},
        {"256", Type(TAccessType::Byte), "error"},
        {"-1", Type(TAccessType::Byte), "error"},
        {"-32768", Type(TAccessType::Short), "int -32768"},
        {"32767.5", Type(TAccessType::Short), "error"},
        {"(12)", Type(TAccessType::Long), "int -12"},
        {"12-", Type(TAccessType::Long), "int -12"},
        {"$1,000", Type(TAccessType::Long), "int 1000"},
        {"50%", Type(TAccessType::Double), "real 0.5"},
        {"abc", Type(TAccessType::Long), "error"},
        {"12abc", Type(TAccessType::Long), "error"},
        {"1,23", Type(TAccessType::Long), "error"},  // thousands groups have three digits
        {"--1", Type(TAccessType::Long), "error"},
        {"", Type(TAccessType::Long), "null"},
        {"   ", Type(TAccessType::Double), "null"},
        // doubles and singles
        {"3.25", Type(TAccessType::Double), "real 3.25"},
        {"-1.5E-3", Type(TAccessType::Double), "real -0.0015"},
        {"($1,234.50)", Type(TAccessType::Double), "real -1234.5"},
        {"1e400", Type(TAccessType::Double), "error"},
        {"1e39", Type(TAccessType::Single), "error"},
        {"1234,5", Type(TAccessType::Double), "real 1234.5", German()},
        {"1.234,5", Type(TAccessType::Double), "real 1234.5", German()},
        {"1.5", Type(TAccessType::Double), "error", German()},
        {"1\xE2\x80\xAF"
         "234,5 \xE2\x82\xAC",
         Type(TAccessType::Double), "real 1234.5", French()},
        {"1 234,5", Type(TAccessType::Double), "real 1234.5", French()},
        // currency and decimals
        {"1.23456", Type(TAccessType::Currency), "real 1.2346"},
        {"0.00005", Type(TAccessType::Currency), "real 0"},
        {"0.00015", Type(TAccessType::Currency), "real 2e-04"},
        {"$12.345,67", Type(TAccessType::Currency), "error"},
        {"12.345", Type(TAccessType::Decimal, 0, 5, 2), "real 12.34"},
        {"123.4", Type(TAccessType::Decimal, 0, 5, 2), "real 123.4"},
        {"1234.5", Type(TAccessType::Decimal, 0, 5, 2), "error"},
        {"99.5", Type(TAccessType::Decimal, 0, 2, 0), "error"},  // rounds out of range
        {"99.49", Type(TAccessType::Decimal, 0, 2, 0), "int 99"},
        {"12345678901234567.25", Type(TAccessType::Decimal, 0, 28, 2), "text 12345678901234567.25"},
        // dates
        {"1/2/2024", Type(TAccessType::DateTime), "text 2024-01-02 00:00:00"},
        {"12/31/1999 11:30 PM", Type(TAccessType::DateTime), "text 1999-12-31 23:30:00"},
        {"2024-02-29", Type(TAccessType::DateTime), "text 2024-02-29 00:00:00"},
        {"2024-02-29 08:05:09", Type(TAccessType::DateTime), "text 2024-02-29 08:05:09"},
        {"2023-02-29", Type(TAccessType::DateTime), "error"},
        {"13/1/2024", Type(TAccessType::DateTime), "error"},
        {"14:30", Type(TAccessType::DateTime), "text 1899-12-30 14:30:00"},
        {"12:00 AM", Type(TAccessType::DateTime), "text 1899-12-30 00:00:00"},
        {"25:00", Type(TAccessType::DateTime), "error"},
        {"1/2/24", Type(TAccessType::DateTime), "text 2024-01-02 00:00:00"},
        {"1/2/45", Type(TAccessType::DateTime), "text 1945-01-02 00:00:00"},
        {"31.12.2024 17:45", Type(TAccessType::DateTime), "text 2024-12-31 17:45:00", German()},
        {"12/31/2024", Type(TAccessType::DateTime), "error", German()},
        {"tomorrow", Type(TAccessType::DateTime), "error"},
        {"45000", Type(TAccessType::DateTime), "error"},
        {"1/2/2024 10:00 xyz", Type(TAccessType::DateTime), "error"},
        // yes/no
        {"Yes", Type(TAccessType::YesNo), "int -1"},
        {"no", Type(TAccessType::YesNo), "int 0"},
        {"TRUE", Type(TAccessType::YesNo), "int -1"},
        {"False", Type(TAccessType::YesNo), "int 0"},
        {"On", Type(TAccessType::YesNo), "int -1"},
        {"off", Type(TAccessType::YesNo), "int 0"},
        {"-1", Type(TAccessType::YesNo), "int -1"},
        {"1", Type(TAccessType::YesNo), "int -1"},
        {"0", Type(TAccessType::YesNo), "int 0"},
        {"maybe", Type(TAccessType::YesNo), "error"},
        // texts: kept as given, limited in length
        {"  padded  ", Type(TAccessType::Text, 10), "text   padded  "},
        {"", Type(TAccessType::Text, 10), "text "},
        {"abcdef", Type(TAccessType::Text, 5), "error"},
        {"\xC3\xA9t\xC3\xA9", Type(TAccessType::Text, 3), "text \xC3\xA9t\xC3\xA9"},
        {"0042", Type(TAccessType::Memo), "text 0042"},
    };
    for (const TCase& c : cases) {
        std::string got;
        try {
            // The case texts are UTF-8 and are converted to UTF-16, the form ConvertText takes;
            // "F" is the field name used in any error message.
            got = Show(ConvertText(Utf8ToUtf16(c.Text), c.Column, c.Settings, "F"));
        } catch (const TException&) {
            got = "error";
        }
        EXPECT_EQ(got, c.Expected) << "\"" << c.Text << "\" as " << c.Column.TypeName();
    }
}

TEST(ValueConversionTest, FailuresNameTheFieldAndTheValue) {
    try {
        // The message names the field, the column's type name and the value as typed, then the
        // reason.
        ConvertText(u"twelve", TColumnType{TAccessType::Long}, TRegionalSettings::EnUS(), "Age");
        FAIL();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(),
                     "The field \"Age\" (Long) cannot take the value \"twelve\": it is "
                     "not a number.");
    }
    try {
        // Text columns show their size in the type name, as Text(5), and the reason repeats the
        // limit.
        ConvertText(u"abcdef", TColumnType{TAccessType::Text, 5}, TRegionalSettings::EnUS(),
                    "Code");
        FAIL();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(),
                     "The field \"Code\" (Text(5)) cannot take the value \"abcdef\": it "
                     "is longer than 5 characters.");
    }
}

TEST(ValueConversionTest, StoredDatesReadBack) {
    double days = 0;
    // Stored dates count days from 1899-12-30, with the time of day as the fraction. So noon on
    // 2024-01-02 is day 45293.5, and FormatStoredDate turns it back into the same text.
    ASSERT_TRUE(ParseStoredDate("2024-01-02 12:00:00", days));
    EXPECT_DOUBLE_EQ(days, 45293.5);
    EXPECT_EQ(FormatStoredDate(days), "2024-01-02 12:00:00");
    // A date without a time is accepted, and the base date itself is day zero.
    ASSERT_TRUE(ParseStoredDate("1899-12-30", days));
    EXPECT_EQ(days, 0);
    EXPECT_FALSE(ParseStoredDate("2024-13-01", days));
    EXPECT_FALSE(ParseStoredDate("hello", days));
}

// A number cell's stored value, exactly, whatever the cell shows; integers whole and in range.
TEST(ValueConversionTest, NumbersByTheirStoredValue) {
    // Double keeps the value exactly, and Single refuses values beyond its range. Integer columns
    // refuse fractions and out-of-range values. Currency rounds to four decimals and Decimal(10,2)
    // to two. NaN, infinity and any number for Memo fail. The literal 9007199254740993.0 is
    // already 9007199254740992 as a double, which is what gets stored. 9223372036854775808.0 is
    // one past the largest 64-bit integer.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double Value;
        TColumnType Column;
        const char* Expected;  // Show() of the result, or "error"
    } cases[] = {
        {3.141592653589793, Type(TAccessType::Double), "real 3.141592653589793"},
        {12345.678, Type(TAccessType::Double), "real 12345.678"},
        {0.1 + 0.2, Type(TAccessType::Double), "real 0.30000000000000004"},
        {1e300, Type(TAccessType::Double), "real 1e+300"},
        {1e300, Type(TAccessType::Single), "error"},
        {2.5, Type(TAccessType::Single), "real 2.5"},
        {32767, Type(TAccessType::Short), "int 32767"},
        {-32768, Type(TAccessType::Short), "int -32768"},
        {32768, Type(TAccessType::Short), "error"},
        {-32769, Type(TAccessType::Short), "error"},
        {2.5, Type(TAccessType::Short), "error"},
        {255, Type(TAccessType::Byte), "int 255"},
        {0, Type(TAccessType::Byte), "int 0"},
        {256, Type(TAccessType::Byte), "error"},
        {-1, Type(TAccessType::Byte), "error"},
        {2147483647, Type(TAccessType::Long), "int 2147483647"},
        {2147483648.0, Type(TAccessType::Long), "error"},
        {-2147483648.0, Type(TAccessType::Counter), "int -2147483648"},
        {9007199254740993.0, Type(TAccessType::BigInt), "int 9007199254740992"},
        {9223372036854775808.0, Type(TAccessType::BigInt), "error"},
        {1234.56789, Type(TAccessType::Currency), "real 1234.5679"},
        {1234567.891, Type(TAccessType::Decimal, 0, 10, 2), "real 1234567.89"},
        {123456789.5, Type(TAccessType::Decimal, 0, 8, 0), "error"},
        {nan, Type(TAccessType::Double), "error"},
        {std::numeric_limits<double>::infinity(), Type(TAccessType::Long), "error"},
        {1, Type(TAccessType::Memo), "error"},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            // ConvertNumber takes no regional settings: the double is converted as it is.
            got = Show(ConvertNumber(c.Value, c.Column, "F"));
        } catch (const TException&) {
            got = "error";
        }
        EXPECT_EQ(got, c.Expected) << c.Value << " as " << c.Column.TypeName();
    }
    // YesNo and DateTime are not number types, even though a YesNo value is stored as an integer.
    EXPECT_TRUE(IsNumberType(Type(TAccessType::Short)));
    EXPECT_TRUE(IsNumberType(Type(TAccessType::Decimal)));
    EXPECT_FALSE(IsNumberType(Type(TAccessType::YesNo)));
    EXPECT_FALSE(IsNumberType(Type(TAccessType::DateTime)));
    EXPECT_FALSE(IsNumberType(Type(TAccessType::Text, 10)));
}

TEST(ValueConversionTest, NumberFailuresNameTheFieldAndTheWholeValue) {
    // Returns the error text of one conversion, or "no error", so a missing throw shows up as a
    // mismatch rather than an empty string.
    const auto message = [](double value, TAccessType type) {
        try {
            ConvertNumber(value, TColumnType{type}, "Qty");
        } catch (const TException& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(32768, TAccessType::Short),
              "The field \"Qty\" (Short) cannot take the value \"32768\": it is outside -32768 "
              "to 32767.");
    // 2.0000000000000004 is the next double above 2. The message quotes it in full, so a value
    // that merely displays as 2 is still reported as not whole.
    EXPECT_EQ(message(2.0000000000000004, TAccessType::Long),
              "The field \"Qty\" (Long) cannot take the value \"2.0000000000000004\": it is not "
              "a whole number.");
}

// A date cell's serial of the 1900 system, as the stored text its display would have given.
TEST(ValueConversionTest, DateSerials) {
    // Serials follow the 1900 system, where serial 1 is 1900-01-01 and serial 60 stands for a 29
    // February 1900 that never existed, so 60 is refused. Serials 1 to 59 fall one day after the
    // stored day count, while serials from 61 on equal it. 0.75 is a time alone on 1899-12-30,
    // 2958465 is the last accepted serial, and negatives fail.
    const TColumnType date{TAccessType::DateTime};
    const struct {
        double Serial;
        const char* Expected;  // the stored text, or "error"
    } cases[] = {
        {45351, "2024-02-29 00:00:00"},
        {45351.770833333336, "2024-02-29 18:30:00"},
        {0.75, "1899-12-30 18:00:00"},
        {1, "1900-01-01 00:00:00"},
        {1.75, "1900-01-01 18:00:00"},
        {59, "1900-02-28 00:00:00"},
        {60, "error"},
        {61, "1900-03-01 00:00:00"},
        {2958465, "9999-12-31 00:00:00"},
        {2958466, "error"},
        {-1, "error"},
    };
    for (const auto& c : cases) {
        std::string got;
        try {
            // The result is read as a string because a date column stores its text form; any other
            // alternative would throw bad_variant_access and escape the catch.
            got = std::get<std::string>(ConvertDateSerial(c.Serial, date, "Born"));
        } catch (const TException&) {
            got = "error";
        }
        EXPECT_EQ(got, c.Expected) << c.Serial;
    }
    EXPECT_THROW(ConvertDateSerial(45351, TColumnType{TAccessType::Long}, "Born"), TException);
}

}  // namespace
}  // namespace tavrio
