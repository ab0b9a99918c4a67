/*
 * Checks TPgValueConversion, which turns a cell into the text parameter sent to PostgreSQL for a
 * column type. It covers three sources: text with an optional date format (FromText), spreadsheet
 * serial dates in the 1900 or 1904 system (FromSerial), and stored numbers by type kind
 * (FromNumber). Each table-driven test pairs an input with the exact expected parameter or error
 * message. Refusals raise a TException whose message names the field and quotes the value, so
 * ErrorOf lets tests compare messages as plain strings. A default-constructed conversion uses the
 * 1900 date system.
 */
#include "engine/PgValueConversion.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace tavrio {
namespace {

// The message of the TException that `run` raises; empty when it raises none.
template <class TRun>
std::string ErrorOf(TRun&& run) {
    // Only TException is caught, so any other exception escapes and fails the test. An empty
    // result cannot be told apart from a raised exception whose message is empty.
    try {
        run();
    } catch (const TException& e) {
        return e.what();
    }
    return {};
}

// Numbers, booleans and times are trimmed. "+0012.000" is accepted as integer 12 because its
// fraction is zero, and booleans map yes, -1, no and 0 to true or false. A date given with a time
// keeps only the day, and a timestamp given without one gains 00:00:00. Text passes unchanged,
// with its spaces, quotes and backslashes.
TEST(PgValueConversionTest, TextsByType) {
    struct TCase {
        const char* type;
        std::u16string text;
        const char* format;
        const char* parameter;
    };
    // The extremes of each integer type, such as -2147483648 and -9223372036854775808, must be
    // accepted. Numeric and float texts come back as written, including "NaN", "-infinity" and
    // ".5", with no digits lost.
    const TCase cases[] = {
        {"integer", u" 42 ", "", "42"},
        {"integer", u"-0", "", "0"},
        {"integer", u"+0012.000", "", "12"},
        {"integer", u"-2147483648", "", "-2147483648"},
        {"smallint", u"-32768", "", "-32768"},
        {"bigint", u"-9223372036854775808", "", "-9223372036854775808"},
        {"numeric(30,15)", u"123456789012345", "", "123456789012345"},
        {"numeric", u"0.123456789012345678901234567890", "", "0.123456789012345678901234567890"},
        {"numeric(12,2)", u"9999999999.99", "", "9999999999.99"},
        {"double precision", u"1.7976931348623157E+308", "", "1.7976931348623157E+308"},
        {"real", u".5", "", ".5"},
        {"double precision", u"-infinity", "", "-infinity"},
        {"numeric", u"NaN", "", "NaN"},
        {"boolean", u"True", "", "true"},
        {"bool", u" yes ", "", "true"},
        {"boolean", u"-1", "", "true"},
        {"boolean", u"no", "", "false"},
        {"boolean", u"0", "", "false"},
        {"date", u"2024-02-29", "", "2024-02-29"},
        {"date", u"2024-02-29 10:00", "", "2024-02-29"},
        {"timestamp", u"2024-02-29", "", "2024-02-29 00:00:00"},
        {"timestamptz", u"29.02.2024 10:11:12", "DD.MM.YYYY HH24:MI:SS", "2024-02-29 10:11:12"},
        {"date", u"12/31/2023", "MM/DD/YYYY", "2023-12-31"},
        {"time", u" 10:11 ", "", "10:11"},
        {"text", u" Größe 'x' \\ ", "", " Größe 'x' \\ "},
        {"uuid", u"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "",
         "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
    };
    const TPgValueConversion conversion;
    for (const TCase& c : cases) {
        EXPECT_EQ(conversion.FromText("F", c.type, c.text, c.format), c.parameter) << c.type;
    }
}

// Each refusal begins Field "<name>": and quotes the value as given, then says why, with the
// allowed range or form. For a date without a format, it asks the user to choose one. With
// "DD.MM.YYYY", the text "31.04.2024" parses, but April has 30 days, so the message names the
// missing day.
TEST(PgValueConversionTest, BadTextsNameFieldAndValue) {
    struct TCase {
        const char* type;
        std::u16string text;
        const char* format;
        const char* message;
    };
    const TCase cases[] = {
        {"integer", u"12.5", "", "Field \"Qty\": the value \"12.5\" is not a whole number"},
        {"integer", u"1e3", "", "Field \"Qty\": the value \"1e3\" is not a whole number"},
        {"integer", u"2147483648", "",
         "Field \"Qty\": the value \"2147483648\" is outside the range of integer "
         "(-2147483648 to 2147483647)"},
        {"smallint", u"32768", "",
         "Field \"Qty\": the value \"32768\" is outside the range of smallint (-32768 to 32767)"},
        {"bigint", u"99999999999999999999", "",
         "Field \"Qty\": the value \"99999999999999999999\" is outside the range of bigint "
         "(-9223372036854775808 to 9223372036854775807)"},
        {"numeric", u"1,5", "",
         "Field \"Qty\": the value \"1,5\" is not a number (digits with a \".\" for decimals)"},
        {"numeric", u"1.2.3", "",
         "Field \"Qty\": the value \"1.2.3\" is not a number (digits with a \".\" for decimals)"},
        {"boolean", u"maybe", "",
         "Field \"Qty\": the value \"maybe\" is not a yes/no value (TRUE, FALSE, Yes, No, 1 or "
         "0)"},
        {"date", u"03/04/2024", "",
         "Field \"Qty\": the value \"03/04/2024\" is not a date of the form YYYY-MM-DD "
         "[HH24:MI[:SS]]; choose the field's date format"},
        {"date", u"31.04.2024", "DD.MM.YYYY",
         "Field \"Qty\": the value \"31.04.2024\" is not a date of the format \"DD.MM.YYYY\": "
         "2024-04 has no day 31"},
    };
    const TPgValueConversion conversion;
    for (const TCase& c : cases) {
        EXPECT_EQ(ErrorOf([&] { conversion.FromText("Qty", c.type, c.text, c.format); }), c.message)
            << c.type;
    }
    // The string is built with an explicit length of 3 so that the NUL stays inside it. The
    // expected message shows the NUL as \0.
    const std::string nul =
        ErrorOf([&] { conversion.FromText("Qty", "text", std::u16string(u"a\0b", 3)); });
    EXPECT_EQ(nul,
              "Field \"Qty\": the value \"a\\0b\" holds a NUL character, which PostgreSQL "
              "cannot store");
}

// In the 1900 system serial 1 is 1900-01-01 and serial 60 is the nonexistent 1900-02-29, so 59 is
// 1900-02-28 and 61 is 1900-03-01. The fraction is the time of day and is rounded to the whole
// second. For example, 0.999994213 of a day is about 86399.5 seconds, so 45351.999994213 rounds up
// to the next midnight, while 0.999988426 is 86399 seconds, giving 23:59:59.
TEST(PgValueConversionTest, SerialDatesOfThe1900System) {
    struct TCase {
        double serial;
        const char* type;
        const char* parameter;
    };
    // A date column drops the time, and a time column keeps only the time. A text column gets the
    // date alone for a whole serial and the date with its time otherwise. 2958465.999988426 is the
    // last second of 9999-12-31.
    const TCase cases[] = {
        {1, "date", "1900-01-01"},
        {59, "date", "1900-02-28"},
        {61, "date", "1900-03-01"},
        {59.5, "timestamp", "1900-02-28 12:00:00"},
        // Rounding to the second carries past the day that does not exist.
        {59.999999999, "timestamp", "1900-03-01 00:00:00"},
        {45351, "date", "2024-02-29"},
        {45351.75, "timestamp with time zone", "2024-02-29 18:00:00"},
        {45351.999988426, "timestamp", "2024-02-29 23:59:59"},
        {45351.999994213, "timestamp", "2024-03-01 00:00:00"},
        {45351.999999, "timestamp", "2024-03-01 00:00:00"},
        {45351 + 1.0 / 86400 * 0.49, "timestamp", "2024-02-29 00:00:00"},
        {45351 + 1.0 / 86400 * 0.51, "timestamp", "2024-02-29 00:00:01"},
        {45351.75, "date", "2024-02-29"},
        {45351.75, "text", "2024-02-29 18:00:00"},
        {45351, "text", "2024-02-29"},
        {45351.5, "time", "12:00:00"},
        {0.25, "time", "06:00:00"},
        {2958465.999988426, "timestamp", "9999-12-31 23:59:59"},
    };
    const TPgValueConversion conversion;
    for (const TCase& c : cases) {
        EXPECT_EQ(conversion.FromSerial("Born", c.type, c.serial), c.parameter)
            << c.serial << " " << c.type;
    }
}

// In the 1904 system serial 0 is 1904-01-01, and day 59 is 1904-02-29, a real leap day. The same
// calendar date therefore has a serial 1462 lower: 43889.5 is noon of 2024-02-29, against 45351 in
// the 1900 system. Serial 2957003 is 9999-12-31; one more, or a negative serial, throws.
TEST(PgValueConversionTest, SerialDatesOfThe1904System) {
    const TPgValueConversion conversion(TPgDateSystem::Date1904);
    EXPECT_EQ(conversion.FromSerial("Born", "date", 0), "1904-01-01");
    EXPECT_EQ(conversion.FromSerial("Born", "date", 59), "1904-02-29");
    EXPECT_EQ(conversion.FromSerial("Born", "timestamp", 43889.5), "2024-02-29 12:00:00");
    EXPECT_EQ(conversion.FromSerial("Born", "date", 2957003), "9999-12-31");
    EXPECT_THROW(conversion.FromSerial("Born", "date", 2957004), TException);
    EXPECT_THROW(conversion.FromSerial("Born", "date", -1), TException);
}

// Serials that map to no valid day are refused: 60 and 60.5 land on 1900-02-29, and 0.5 falls
// before serial 1. 2958466, NaN and infinity lie past the range. A date cell bound for a non-date
// type such as integer is refused outright.
TEST(PgValueConversionTest, SerialsThatAreNoDates) {
    const TPgValueConversion conversion;
    EXPECT_EQ(ErrorOf([&] { conversion.FromSerial("Born", "date", 60); }),
              "Field \"Born\": the serial date 60 is 1900-02-29, a day that does not exist");
    EXPECT_EQ(ErrorOf([&] { conversion.FromSerial("Born", "timestamp", 60.5); }),
              "Field \"Born\": the serial date 60.5 is 1900-02-29, a day that does not exist");
    EXPECT_EQ(ErrorOf([&] { conversion.FromSerial("Born", "date", 0.5); }),
              "Field \"Born\": the serial date 0.5 is outside the dates of the 1900 date system "
              "(1900-01-01 to 9999-12-31)");
    for (const double bad : {2958466.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(conversion.FromSerial("Born", "date", bad), TException) << bad;
    }
    EXPECT_EQ(ErrorOf([&] { conversion.FromSerial("Qty", "integer", 45351); }),
              "Field \"Qty\": a date cell cannot be stored in a field of type \"integer\"");
}

// Number cells by their stored value, whatever their format shows.
TEST(PgValueConversionTest, NumbersByType) {
    const TPgValueConversion conversion;
    struct TCase {
        TPgTypeKind kind;
        double value;
        const char* parameter;  // empty: refused
    };
    // Numeric rounds away binary noise, so 0.1 + 0.2 gives "0.3" and 99999999999.99999 carries up
    // to "100000000000". Float keeps every digit needed to round-trip. Integer kinds accept a
    // value that differs from a whole number only by such noise, so 3.0000000000000004 is 3. They
    // refuse 12.5 and anything past their range, such as 40000 for SmallInt.
    const TCase cases[] = {
        {TPgTypeKind::Numeric, 1234567890.12345, "1234567890.12345"},
        {TPgTypeKind::Numeric, 1000.25, "1000.25"},  // shown "1,000.25"
        {TPgTypeKind::Numeric, 0.1 + 0.2, "0.3"},
        {TPgTypeKind::Numeric, 99999999999.99999, "100000000000"},
        {TPgTypeKind::Numeric, -0.5, "-0.5"},
        {TPgTypeKind::Numeric, 1e-10, "1e-10"},
        {TPgTypeKind::Float, 0.1 + 0.2, "0.30000000000000004"},
        {TPgTypeKind::Float, 1e300, "1e+300"},
        {TPgTypeKind::Integer, 12, "12"},
        {TPgTypeKind::Integer, 3.0000000000000004, "3"},
        {TPgTypeKind::Integer, -2147483648.0, "-2147483648"},
        {TPgTypeKind::Integer, 2147483648.0, ""},
        {TPgTypeKind::SmallInt, 40000, ""},
        {TPgTypeKind::BigInt, 9007199254740992.0, "9007199254740992"},
        {TPgTypeKind::Integer, 12.5, ""},
        {TPgTypeKind::Numeric, std::numeric_limits<double>::infinity(), ""},
    };
    for (const TCase& c : cases) {
        // An empty expected parameter marks a refusal, and only the message prefix is checked
        // there. rfind with position 0 can match only at the start of the string.
        if (*c.parameter != '\0') {
            EXPECT_EQ(conversion.FromNumber("Qty", c.kind, c.value), c.parameter) << c.value;
        } else {
            EXPECT_NE(ErrorOf([&] { conversion.FromNumber("Qty", c.kind, c.value); })
                          .rfind("Field \"Qty\": the value ", 0),
                      std::string::npos)
                << c.value;
        }
    }
    // The message for a fractional integer is the same one that FromText gives for the text
    // "12.5".
    EXPECT_EQ(ErrorOf([&] { conversion.FromNumber("Qty", TPgTypeKind::Integer, 12.5); }),
              "Field \"Qty\": the value \"12.5\" is not a whole number");
}

}  // namespace
}  // namespace tavrio
