#include "tools/cli/DumpOptions.h"

#include <gtest/gtest.h>

namespace tavrio::cli {
namespace {

TEST(DumpOptionsTest, ReadsEveryOption) {
    TDumpOptions o = ParseDumpArguments({"--header", "--tsv", "--sheet", "Data", "book.xls"});
    EXPECT_EQ(o.FileName, "book.xls");
    EXPECT_EQ(o.SheetName, "Data");
    EXPECT_TRUE(o.Header);
    EXPECT_EQ(o.Style, TDelimitedStyle::Tsv);
    EXPECT_FALSE(o.AllSheets);
    EXPECT_FALSE(o.Help);

    o = ParseDumpArguments({"book.xlsx", "--all-sheets"});
    EXPECT_EQ(o.FileName, "book.xlsx");
    EXPECT_TRUE(o.AllSheets);
    EXPECT_FALSE(o.Header);
    EXPECT_EQ(o.Style, TDelimitedStyle::Csv);
    EXPECT_TRUE(o.SheetName.empty());

    o = ParseDumpArguments({"--sheet=Sales 2024", "b.xls"});
    EXPECT_EQ(o.SheetName, "Sales 2024");
    // After "--" a name that starts with a dash is a file.
    o = ParseDumpArguments({"--", "-odd.xls"});
    EXPECT_EQ(o.FileName, "-odd.xls");
    // A sheet name may itself look like an option.
    o = ParseDumpArguments({"--sheet", "--tsv", "b.xls"});
    EXPECT_EQ(o.SheetName, "--tsv");
    EXPECT_EQ(o.Style, TDelimitedStyle::Csv);

    EXPECT_TRUE(ParseDumpArguments({"--help"}).Help);
    EXPECT_TRUE(ParseDumpArguments({"--bogus", "-h"}).Help);
}

TEST(DumpOptionsTest, RejectsArgumentsThatMakeNoSense) {
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no workbook file given"},
        {{"--header"}, "no workbook file given"},
        {{"a.xls", "b.xls"}, "one workbook file at a time ('a.xls', 'b.xls')"},
        {{"--sheet"}, "--sheet needs a sheet name"},
        {{"a.xls", "--sheet"}, "--sheet needs a sheet name"},
        {{"--sheet=", "a.xls"}, "--sheet needs a sheet name"},
        {{"--sheet", "A", "--sheet", "B", "a.xls"}, "--sheet is given twice"},
        {{"--sheet", "A", "--all-sheets", "a.xls"}, "--sheet and --all-sheets exclude each other"},
        {{"--csv", "a.xls"}, "unknown option '--csv'"},
        {{"-x", "a.xls"}, "unknown option '-x'"},
    };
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
