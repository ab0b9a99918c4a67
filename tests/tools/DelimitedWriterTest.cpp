/*
 * Checks, byte for byte, the UTF-8 text that TDelimitedWriter writes for one row of UTF-16 fields
 * or one comment, in its CSV and TSV styles. Each case goes through Row, so every row is written
 * by a fresh writer and nothing carries over between cases.
 */
#include "tools/cli/DelimitedWriter.h"

#include <gtest/gtest.h>

namespace tavrio::cli {
namespace {

// Writes one row into an empty string, so the result holds only that row and its line ending.
std::string Row(TDelimitedStyle style, const std::vector<std::u16string>& fields) {
    std::string out;
    TDelimitedWriter(style).WriteRow(fields, out);
    return out;
}

// CSV rows end in CRLF. A field is quoted only when it holds a comma, a quote, CR or LF, or when
// it starts with '#'. Quotes inside a field are doubled. Spaces, tabs, semicolons and apostrophes
// pass through bare.
TEST(DelimitedWriterTest, CsvQuotesOnlyWhereNeeded) {
    struct {
        std::vector<std::u16string> fields;
        std::string csv;
    } cases[] = {
        {{u"a", u"b", u"c"}, "a,b,c\r\n"},
        {{u"", u"", u""}, ",,\r\n"},
        {{u""}, "\r\n"},
        {{u"1,234.50", u"x"}, "\"1,234.50\",x\r\n"},
        {{u"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{u"\""}, "\"\"\"\"\r\n"},
        {{u"two\nlines", u"cr\rhere", u"crlf\r\nend"},
         "\"two\nlines\",\"cr\rhere\",\"crlf\r\nend\"\r\n"},
        {{u" padded ", u"tab\there", u"semi;colon", u"'quote"},
         " padded ,tab\there,semi;colon,'quote\r\n"},
        // A first field starting with '#' would read as a comment line.
        {{u"# sheet: X", u"#2"}, "\"# sheet: X\",#2\r\n"},
        {{u"caf\u00e9", u"\u0436", u"\u4e2d", u"\U0001F600"},
         "caf\xc3\xa9,\xd0\xb6,\xe4\xb8\xad,\xf0\x9f\x98\x80\r\n"},
        // A lone surrogate cannot be written as UTF-8.
        {{std::u16string(1, char16_t{0xD800})}, "\xef\xbf\xbd\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Row(TDelimitedStyle::Csv, c.fields), c.csv) << c.csv;
    }
}

// TSV never quotes: commas and quotes pass through. Tab, LF, CR and backslash become two-character
// backslash escapes, and each row ends in a bare LF.
TEST(DelimitedWriterTest, TsvEscapesWhatItCannotQuote) {
    struct {
        std::vector<std::u16string> fields;
        std::string tsv;
    } cases[] = {
        {{u"a", u"b,c", u"\"q\""}, "a\tb,c\t\"q\"\n"},
        {{u"", u""}, "\t\n"},
        {{u"tab\there", u"line\nbreak", u"cr\r", u"back\\slash"},
         "tab\\there\tline\\nbreak\tcr\\r\tback\\\\slash\n"},
        {{u"\u0436"}, "\xd0\xb6\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Row(TDelimitedStyle::Tsv, c.fields), c.tsv) << c.tsv;
    }
}

// A comment gets '# ' in front, its newline and tab become spaces, and it ends in the style's own
// line ending.
TEST(DelimitedWriterTest, CommentsStayOnOneLine) {
    std::string csv;
    TDelimitedWriter(TDelimitedStyle::Csv).WriteComment("sheet: a\nb\tc (2 rows, 1 columns)", csv);
    EXPECT_EQ(csv, "# sheet: a b c (2 rows, 1 columns)\r\n");
    std::string tsv;
    TDelimitedWriter(TDelimitedStyle::Tsv).WriteComment("sheet: \xd0\xb6", tsv);
    EXPECT_EQ(tsv, "# sheet: \xd0\xb6\n");
}

}  // namespace
}  // namespace tavrio::cli
