/*
 * Tests field mapping, sheet preview and the session-file check. AutoMapFields fills mapped-field
 * rows from a table's fields by position, by header name, or not at all, and ProposeTableColumns
 * suggests table columns from sheet headings. ReadSheetPreview reads headings, rows and samples
 * from a fake workbook, and CheckSessionFile accepts only files with exactly one [Load] section.
 */
#include "engine/FieldMapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/SessionFile.h"
#include "engine/SheetPreview.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"
#include "support/FakeExcelObject.h"
#include "support/TestDatabase.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;

// Builds a table's field list of name and type code, in the given order.
TNameValueList Table(std::initializer_list<std::pair<const char*, const char*>> fields) {
    TNameValueList table;
    for (const auto& [name, type] : fields) {
        table.SetValue(name, type);
    }
    return table;
}

std::vector<std::string> Fields(const std::vector<TMappedField>& rows) {
    std::vector<std::string> out;
    for (const TMappedField& row : rows) {
        out.push_back(row.Field);
    }
    return out;
}

TEST(FieldMappingTest, ByPositionByNameOrNot) {
    const TNameValueList table = Table({{"ID", "3"}, {"Name", "130"}, {"Price", "6"}});
    std::vector<TMappedField> rows(3);
    // Three columns for three fields map by position; each row takes the field's type code and
    // gets "NULL" as its null-if text.
    EXPECT_EQ(AutoMapFields({"a", "b", "c"}, table, false, rows), TMappingKind::ByPosition);
    EXPECT_EQ(Fields(rows), (std::vector<std::string>{"ID", "Name", "Price"}));
    EXPECT_EQ(rows[2].Type, "6");
    EXPECT_EQ(rows[2].NullIf, "NULL");

    // Four columns for three fields, with headers: headings match field names after trimming
    // spaces and tabs, in any letter case, and come back upper case; "Qty" matches nothing, so its
    // row loses the old field and null-if.
    rows.assign(4, TMappedField{"old", "1", "", "z"});
    EXPECT_EQ(AutoMapFields({" price\t", "Qty", "name", "id"}, table, true, rows),
              TMappingKind::ByName);
    EXPECT_EQ(Fields(rows), (std::vector<std::string>{"PRICE", "", "NAME", "ID"}));
    EXPECT_EQ(rows[0].Type, "6");
    EXPECT_EQ(rows[1].NullIf, "");

    // Without headers and with unequal counts nothing is mapped and the rows keep their old
    // values.
    rows.assign(4, TMappedField{"kept", "", "", ""});
    EXPECT_EQ(AutoMapFields({"price", "Qty", "name", "id"}, table, false, rows),
              TMappingKind::None);
    EXPECT_EQ(rows[0].Field, "kept");
    std::vector<TMappedField> none;
    // Zero columns and zero fields count as equal, so mapping goes by position with nothing to
    // fill.
    EXPECT_EQ(AutoMapFields({}, TNameValueList(), true, none), TMappingKind::ByPosition);
    EXPECT_TRUE(none.empty());
}

TEST(FieldMappingTest, ProposedColumns) {
    // With headers, the empty heading becomes Field_2, named by its 1-based position, and "code"
    // is dropped as a duplicate of "Code" in any letter case; without headers all three columns
    // stay and the third becomes Field_3.
    const TNameValueList withHeader = ProposeTableColumns({"Code", "", "code"}, true, "Text(255)");
    ASSERT_EQ(withHeader.Count(), 2u);
    EXPECT_EQ(withHeader.Line(0), "Code=Text(255)");
    EXPECT_EQ(withHeader.Line(1), "Field_2=Text(255)");
    const TNameValueList without = ProposeTableColumns({"Code", "", "Code"}, false, "Text(255)");
    ASSERT_EQ(without.Count(), 3u);
    EXPECT_EQ(without.Name(2), "Field_3");
}

TEST(SheetPreviewTest, HeadingsRowsAndSamples) {
    TExcelReader reader;
    const std::vector<TFakeSheet> sheets = {MakeSheet("S", 30, 3, {"A", "B", "C"})};
    reader.SetBackendFactory(
        [sheets](const std::string&) { return std::make_unique<TFakeExcelObject>(sheets); });
    reader.SetFileName("/data/book.xls");
    reader.Open();
    const TSheetSummary summary = SelectPreviewSheet(reader, false, 0);
    EXPECT_EQ(summary.RowCount, 30);
    EXPECT_EQ(summary.ColumnNames, (std::vector<std::string>{"A", "B", "C"}));

    // Columns are taken in the order asked for, so Headings[0] is column 3. With a header the 19
    // rows start at sheet row 2 and Samples hold that row's cells; without one, 20 rows start at
    // the heading row and the headings are empty.
    TSheetPreview preview = ReadSheetPreview(reader, {3, 1}, true);
    EXPECT_EQ(Utf16ToUtf8(preview.Headings[0]), "C");
    ASSERT_EQ(preview.Rows.size(), 19u);
    EXPECT_EQ(Utf16ToUtf8(preview.Rows[0][1]), std::string("Sr2c1"));
    EXPECT_EQ(Utf16ToUtf8(preview.Samples[0]), "Sr2c3");
    preview = ReadSheetPreview(reader, {1}, false);
    ASSERT_EQ(preview.Rows.size(), 20u);
    EXPECT_EQ(Utf16ToUtf8(preview.Rows[0][0]), "A");
    EXPECT_TRUE(preview.Headings[0].empty());
}

TEST(SessionFileTest, RefusesFilesThatAreNoSession) {
    TTempDir folder;
    const std::string session = folder.File("a.xlf");
    const std::string other = folder.File("b.xlf");
    // The section is found despite a comment line before it, a leading space, padding and lower
    // case.
    std::ofstream(session) << "; saved\r\n [load] \r\nTable=T\r\n";
    std::ofstream(other) << "[Other]\r\nTable=T\r\n";
    EXPECT_NO_THROW(CheckSessionFile(session));
    // A byte order mark before the section, as some editors save UTF-8.
    const std::string marked = folder.File("bom.xlf");
    std::ofstream(marked, std::ios::binary) << "\xEF\xBB\xBF[Load]\r\nTable=T\r\n";
    EXPECT_NO_THROW(CheckSessionFile(marked));
    // A second [Load] section: its keys would go unread.
    const std::string twice = folder.File("twice.xlf");
    std::ofstream(twice, std::ios::binary) << "[Load]\r\nTable=T\r\n\r\n[LOAD]\r\nTable=U\r\n";
    try {
        CheckSessionFile(twice);
        ADD_FAILURE() << "second [Load] section read";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find(twice + " can not run: it has a second [Load] "
                                             "section (lines 1 and 4)."),
                  std::string::npos)
            << e.what();
    }
    // A file with no [Load] section, a missing file and a folder are each refused, with the path
    // in the message.
    for (const std::string& bad : {other, folder.File("none.xlf"), folder.Path().string()}) {
        try {
            CheckSessionFile(bad);
            ADD_FAILURE() << bad;
        } catch (const TException& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace tavrio
