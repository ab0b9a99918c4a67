/*
 * Checks TPgDateFormatParser's conversion of date texts to ISO form and its other helpers. ToIso
 * reads a value by a format of tokens such as YYYY, MM, DD, MON, HH24, MI and SS, and gives a
 * date, or a date and time when the format has one. On a mismatch it throws a TException whose
 * message quotes the value, the format and a reason. GuessFormat picks a format for a sample or
 * returns an empty string. FillFormats appends the common formats, and GetKeySuffix builds a
 * type's key suffix.
 */
#include "engine/PgDateFormatParser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Exception.h"

namespace tavrio {
namespace {

TEST(PgDateFormatParserTest, ConvertsToIso) {
    struct TCase {
        const char* text;
        const char* format;
        const char* iso;
    };
    // Outer spaces are trimmed, and one-digit day, month and hour fields are read (" 3.4.2024 ",
    // "7:05:09"). Month names match in any case. "03/04/2024" is 3 April or 4 March by the DD and
    // MM order. 2024 and 2000 both have a 29 February.
    const TCase cases[] = {
        {"2024-02-29", "YYYY-MM-DD", "2024-02-29"},
        {" 3.4.2024 ", "DD.MM.YYYY", "2024-04-03"},
        {"03/04/2024", "DD/MM/YYYY", "2024-04-03"},
        {"03/04/2024", "MM/DD/YYYY", "2024-03-04"},
        {"2024-01-02 7:05:09", "YYYY-MM-DD HH24:MI:SS", "2024-01-02 07:05:09"},
        {"31.12.1999 23:59:59", "DD.MM.YYYY HH24:MI:SS", "1999-12-31 23:59:59"},
        {"05-mar-2024", "DD-MON-YYYY", "2024-03-05"},
        {"05 Dec 2024", "DD MON YYYY", "2024-12-05"},
        {"20240131", "YYYYMMDD", "2024-01-31"},
        {"20240131235900", "YYYYMMDDHH24MISS", "2024-01-31 23:59:00"},
        {"2000-02-29", "YYYY-MM-DD", "2000-02-29"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TPgDateFormatParser::ToIso(c.text, c.format), c.iso) << c.text << " " << c.format;
    }
}

TEST(PgDateFormatParserTest, RefusesWhatIsNoDateOfTheFormat) {
    struct TCase {
        const char* text;
        const char* format;
        const char* reason;
    };
    // Reasons give 1-based positions: "2024-01-02" fills ten characters, so the format's space is
    // expected at position 11. Real dates are checked: 1900 has no 29 February, month 13, hour 24
    // and year 0000 are refused. An empty value fails at the first token.
    const TCase cases[] = {
        {"31.02.2024", "DD.MM.YYYY", "2024-02 has no day 31"},
        {"29.02.1900", "DD.MM.YYYY", "1900-02 has no day 29"},
        {"01.13.2024", "DD.MM.YYYY", "there is no month 13"},
        {"2024-01-02 24:00:00", "YYYY-MM-DD HH24:MI:SS", "there is no time 24:00:00"},
        {"2024-01-02", "YYYY-MM-DD HH24:MI:SS", "' ' expected at position 11"},
        {"2024-01-02x", "YYYY-MM-DD", "unexpected text after position 10"},
        {"24-01-02", "YYYY-MM-DD", "4 digits expected at position 1"},
        {"2024012", "YYYYMMDD", "2 digits expected at position 7"},
        {"05-Mai-2024", "DD-MON-YYYY", "a month name (JAN to DEC) expected at position 4"},
        {"0000-01-01", "YYYY-MM-DD", "the year 0000 does not exist"},
        {"", "YYYY-MM-DD", "4 digits expected at position 1"},
    };
    for (const TCase& c : cases) {
        try {
            TPgDateFormatParser::ToIso(c.text, c.format);
            ADD_FAILURE() << c.text << " was read with " << c.format;
        } catch (const TException& e) {
            // The whole message is compared, so its wording must match exactly.
            const std::string expected = std::string("The value \"") + c.text +
                                         "\" is not a date of the format \"" + c.format +
                                         "\": " + c.reason;
            EXPECT_EQ(e.what(), expected);
        }
    }
    // A format without a day is refused too; only the exception type is checked.
    EXPECT_THROW(TPgDateFormatParser::ToIso("2024-01", "YYYY-MM"), TException);
}

TEST(PgDateFormatParserTest, GuessFormat) {
    TPgDateFormatParser parser;
    struct TCase {
        const char* sample;
        const char* format;
    };
    // When both slash orders fit, MM/DD/YYYY is chosen ("03/04/2024"), and a first part above 12
    // selects DD/MM. With dashes, "04-03-2024" is read day first. An impossible date, plain text,
    // an empty string and a bare number all give an empty string.
    const TCase cases[] = {
        {"2024-03-04", "YYYY-MM-DD"},
        {"2024-03-04 10:11:12", "YYYY-MM-DD HH24:MI:SS"},
        {"2024-03-04 10:11", "YYYY-MM-DD HH24:MI"},
        {"04.03.2024", "DD.MM.YYYY"},
        {"13/04/2024", "DD/MM/YYYY"},
        {"04/13/2024", "MM/DD/YYYY"},
        {"03/04/2024", "MM/DD/YYYY"},
        {"13/04/2024 08:00:00", "DD/MM/YYYY HH24:MI:SS"},
        {"04-03-2024", "DD-MM-YYYY"},
        {"04-Mar-2024", "DD-MON-YYYY"},
        {"20240304", "YYYYMMDD"},
        {" 2024/03/04 ", "YYYY/MM/DD"},
        {"31/31/2024", ""},
        {"hello", ""},
        {"", ""},
        {"45000", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(parser.GuessFormat(c.sample), c.format) << c.sample;
    }
}

TEST(PgDateFormatParserTest, OffersItsFormatsAndKeysByType) {
    TPgDateFormatParser parser;
    std::vector<std::string> formats = {"kept"};
    // FillFormats appends to the vector, so "kept" stays first.
    parser.FillFormats(formats);
    ASSERT_EQ(formats.size(), TPgDateFormatParser::CommonFormats().size() + 1);
    EXPECT_EQ(formats[0], "kept");
    for (const char* common :
         {"YYYY-MM-DD", "DD.MM.YYYY", "DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD HH24:MI:SS",
          "DD.MM.YYYY HH24:MI:SS", "DD-MON-YYYY", "YYYYMMDD"}) {
        EXPECT_NE(std::find(formats.begin(), formats.end(), common), formats.end()) << common;
    }
    // Every offered format reads a sample written with it, and is the guess for that sample
    // (day 17 cannot be a month, so no slash format stands for another).
    for (const std::string& format : TPgDateFormatParser::CommonFormats()) {
        std::string sample = format;
        // Each token is replaced, at every occurrence, by fixed text for 17 September 2021
        // 13:05:59.
        for (const auto& [token, text] :
             std::vector<std::pair<std::string, std::string>>{{"YYYY", "2021"},
                                                              {"HH24", "13"},
                                                              {"MON", "Sep"},
                                                              {"MM", "09"},
                                                              {"MI", "05"},
                                                              {"DD", "17"},
                                                              {"SS", "59"}}) {
            for (std::size_t at = sample.find(token); at != std::string::npos;
                 at = sample.find(token)) {
                sample.replace(at, token.size(), text);
            }
        }
        // Only formats with HH24 produce a time, and seconds read as 00 when SS is absent.
        const bool time = format.find("HH24") != std::string::npos;
        const bool seconds = format.find("SS") != std::string::npos;
        EXPECT_EQ(TPgDateFormatParser::ToIso(sample, format),
                  time ? (seconds ? "2021-09-17 13:05:59" : "2021-09-17 13:05:00") : "2021-09-17")
            << format;
        EXPECT_EQ(parser.GuessFormat(sample), format) << sample;
    }
    // The type is trimmed of outer spaces and prefixed with a colon.
    EXPECT_EQ(parser.GetKeySuffix(" timestamp with time zone "), ":timestamp with time zone");
    // Field "A" of type "b" and field "A:b" of another type cannot share a key.
    EXPECT_NE("A" + parser.GetKeySuffix("date"), "A:date" + parser.GetKeySuffix("date"));
}

}  // namespace
}  // namespace tavrio
