/*
 * Calls ParseDumpArguments directly and checks the TDumpOptions fields it fills in. Options may
 * come before or after the file name. Anything the parser cannot accept must throw a TUsageError
 * with an exact message. Options that are not given keep their defaults: CSV style, and false for
 * every flag.
 */
#include "tools/cli/DumpOptions.h"

#include <gtest/gtest.h>

namespace tavrio::cli {
namespace {

TEST(DumpOptionsTest, ReadsEveryOption) {
    TDumpOptions o = ParseDumpArguments(
        {"--skip-header", "--tsv", "--crlf", "--sheet-line", "--sheet", "Data", "book.xls"});
    EXPECT_EQ(o.FileName, "book.xls");
    EXPECT_EQ(o.SheetName, "Data");
    EXPECT_TRUE(o.SkipHeader);
    EXPECT_EQ(o.Style, TDelimitedStyle::Tsv);
    EXPECT_TRUE(o.Crlf);
    EXPECT_TRUE(o.SheetLine);
    EXPECT_FALSE(o.AllSheets);
    EXPECT_FALSE(o.Help);

    o = ParseDumpArguments({"book.xlsx", "--all-sheets"});
    EXPECT_EQ(o.FileName, "book.xlsx");
    EXPECT_TRUE(o.AllSheets);
    EXPECT_FALSE(o.SkipHeader);
    EXPECT_FALSE(o.Crlf);
    EXPECT_FALSE(o.SheetLine);
    EXPECT_EQ(o.Style, TDelimitedStyle::Csv);
    EXPECT_TRUE(o.SheetName.empty());

    // The "--sheet=NAME" form takes everything after '=' as the name, spaces included.
    o = ParseDumpArguments({"--sheet=Sales 2024", "b.xls"});
    EXPECT_EQ(o.SheetName, "Sales 2024");
    // "-" is standard input.
    EXPECT_EQ(ParseDumpArguments({"--tsv", "-"}).FileName, "-");
    // After "--" a name that starts with a dash is a file.
    o = ParseDumpArguments({"--", "-odd.xls"});
    EXPECT_EQ(o.FileName, "-odd.xls");
    // A sheet name may itself look like an option.
    o = ParseDumpArguments({"--sheet", "--tsv", "b.xls"});
    EXPECT_EQ(o.SheetName, "--tsv");
    EXPECT_EQ(o.Style, TDelimitedStyle::Csv);

    EXPECT_TRUE(ParseDumpArguments({"--help"}).Help);
    // -h gives Help even after an unknown option that on its own would be an error.
    EXPECT_TRUE(ParseDumpArguments({"--bogus", "-h"}).Help);
}

TEST(DumpOptionsTest, RejectsArgumentsThatMakeNoSense) {
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "FILE is missing (a workbook, or - for standard input)"},
        {{"--skip-header"}, "FILE is missing (a workbook, or - for standard input)"},
        {{"a.xls", "b.xls"}, "one workbook file at a time ('a.xls', 'b.xls')"},
        {{"a.xls", "-"}, "one workbook file at a time ('a.xls', '-')"},
        {{"--sheet"}, "--sheet needs a sheet name"},
        {{"a.xls", "--sheet"}, "--sheet needs a sheet name"},
        {{"--sheet=", "a.xls"}, "--sheet needs a sheet name"},
        {{"--sheet", "A", "--sheet", "B", "a.xls"}, "--sheet is given twice"},
        {{"--sheet", "A", "--all-sheets", "a.xls"}, "--sheet and --all-sheets exclude each other"},
        // The option that left the header row out before is pointed to its new name.
        {{"--header", "a.xls"}, "unknown option '--header' (did you mean --skip-header?)"},
        {{"--tvs", "a.xls"}, "unknown option '--tvs' (did you mean --tsv?)"},
        {{"--all-sheet", "a.xls"}, "unknown option '--all-sheet' (did you mean --all-sheets?)"},
        {{"--crfl=1", "a.xls"}, "unknown option '--crfl' (did you mean --crlf?)"},
        {{"--frobnicate", "a.xls"}, "unknown option '--frobnicate'"},
        {{"-x", "a.xls"}, "unknown option '-x'"},
    };
    // Each case must throw TUsageError with exactly the expected text. If the call returns
    // normally, the case fails with the message it should have raised. Messages from "--crfl=1"
    // name only the part before '='.
    for (const auto& c : cases) {
        try {
            ParseDumpArguments(c.args);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const TUsageError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace tavrio::cli
