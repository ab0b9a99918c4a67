/*
 * Tests how a saved session is applied to an opened workbook and a table's fields.
 * SelectSessionSheet picks a sheet by exact name, every sheet for "All" in any letter case, or the
 * first sheet for an empty name. ResolveSession puts the session fields over the header mapping,
 * clamps the row counts, and requires a table and an update key. The fixture opens a fake workbook
 * through the reader's back end factory, then fills the session and the table's field and type
 * list. Further tests cover a field's table spelling, a provider sheet's display name and a bare
 * TConfig.
 */
#include "engine/SessionSettings.h"

#include <gtest/gtest.h>

#include "database/DataOperator.h"
#include "engine/Config.h"
#include "engine/DateFormatParser.h"
#include "engine/ExcelLoadConfig.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "support/FakeExcelObject.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;

class SessionSettingsTest : public ::testing::Test {
protected:
    // The factory copies the sheets, so the reader keeps them after the argument is gone; the file
    // name is what error messages show.
    void Open(std::vector<TFakeSheet> sheets) {
        reader.SetBackendFactory(
            [sheets](const std::string&) { return std::make_unique<TFakeExcelObject>(sheets); });
        reader.SetFileName("/data/book.xls");
        reader.Open();
    }
    TExcelReader reader;
    TExcelLoadConfig session;
    TNameValueList table;
};

TEST_F(SessionSettingsTest, SheetByNameAllInAnyCaseOrTheFirst) {
    Open({MakeSheet("One", 3, 2), MakeSheet("Two", 4, 2)});
    session.Sheet = "Two";
    SelectSessionSheet(session, reader);
    EXPECT_EQ(reader.GetBackend()->SheetIndex, 1);
    EXPECT_FALSE(reader.GetAllSheets());
    // Selecting "Two" counts only its 4 rows; "All" below counts 3 + 4 = 7 across both sheets.
    EXPECT_EQ(reader.GetRowCount(), 4);
    for (const char* all : {"All", "ALL", "aLl"}) {
        session.Sheet = all;
        SelectSessionSheet(session, reader);
        EXPECT_TRUE(reader.GetAllSheets()) << all;
        EXPECT_EQ(reader.GetRowCount(), 7) << all;
    }
    session.Sheet = "";
    SelectSessionSheet(session, reader);
    EXPECT_EQ(reader.GetBackend()->SheetIndex, 0);
    EXPECT_EQ(reader.GetRowCount(), 3);
    // Only "All" ignores letter case: "two" names no sheet, and the error lists the sheets there
    // are.
    session.Sheet = "two";
    try {
        SelectSessionSheet(session, reader);
        FAIL();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(),
                     "The workbook /data/book.xls has no sheet \"two\" (its sheets: One, Two)");
    }
}

TEST_F(SessionSettingsTest, SessionFieldsOverTheAutomaticMapping) {
    Open({MakeSheet("S", 10, 4, {" price ", "Qty", "name", "id"})});
    reader.SelectSheet(0);
    table.SetValue("ID", "3");
    table.SetValue("Name", "130");
    table.SetValue("Price", "6");
    session.Table = "Goods";
    session.Header = true;
    // No session fields: mapped by header name, upper-cased; Qty is no field of the table.
    session.Fields = {};
    // Resolving therefore throws at field #2, the Qty column.
    try {
        ResolveSession(session, reader, table);
        FAIL();
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "please config field #2");
    }
    // The session fills rows 1 and 2; rows 3 and 4 keep the automatic mapping.
    session.Fields = {{"Price", "", "", ""}, {"Amount", "5", "", "n/a"}};
    // An empty session type takes the table's type (Price gets 6); Amount, no table field, keeps
    // the session's 5; NAME finds the table's Name despite its case; automatic fields get NULL as
    // their null-if, and the load type, never set here, comes out Append.
    const TExcelLoadConfig run = ResolveSession(session, reader, table);
    EXPECT_EQ(run.Columns, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(run.FieldNames(), (std::vector<std::string>{"Price", "Amount", "NAME", "ID"}));
    EXPECT_EQ(run.FieldTypes().Value("Price"), "6");
    EXPECT_EQ(run.FieldTypes().Value("Amount"), "5");
    EXPECT_EQ(run.FieldTypes().Value("NAME"), "130");
    EXPECT_EQ(run.NullIfs().Value("Amount"), "n/a");
    EXPECT_EQ(run.NullIfs().Value("ID"), "NULL");
    EXPECT_TRUE(run.Header);
    EXPECT_EQ(run.LoadType, TLoadType::Append);
}

TEST_F(SessionSettingsTest, PositionMappingCountsAndChecks) {
    Open({MakeSheet("S", 10, 3)});
    reader.SelectSheet(0);
    table.SetValue("A", "3");
    table.SetValue("B", "130");
    session.Table = "T";
    // With no session fields, the listed columns take the table's fields A then B by position.
    session.Columns = {3, 1};
    session.LoadPart = true;
    session.LoadRows = 50;
    session.SkipRows = -4;
    TExcelLoadConfig run = ResolveSession(session, reader, table);
    EXPECT_EQ(run.Columns, (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(run.FieldNames(), (std::vector<std::string>{"A", "B"}));
    // LoadRows 50 is cut to the sheet's 10 rows and a negative SkipRows becomes 0; with LoadPart
    // off, LoadRows resolves to 0 whatever was set.
    EXPECT_EQ(run.LoadRows, 10);
    EXPECT_EQ(run.SkipRows, 0);
    session.LoadPart = false;
    session.LoadRows = 5;
    EXPECT_EQ(ResolveSession(session, reader, table).LoadRows, 0);

    session.LoadType = TLoadType::Update;
    // The rethrow lets the message be checked while EXPECT_THROW still sees the exception type.
    EXPECT_THROW(
        {
            try {
                ResolveSession(session, reader, table);
            } catch (const TException& e) {
                EXPECT_STREQ(e.what(), "select update key");
                throw;
            }
        },
        TException);
    session.UpdateKey = "A";
    EXPECT_EQ(ResolveSession(session, reader, table).UpdateKey, "A");
    session.Table = "";
    EXPECT_THROW(ResolveSession(session, reader, table), TException);
}

// A session's field name takes the table's spelling when only the letter case differs.
TEST(TableFieldNameTest, TheTablesSpelling) {
    // Matching ignores letter case and returns the table's spelling; a name the table lacks comes
    // back unchanged.
    TNameValueList table;
    table.SetValue("id", "integer");
    table.SetValue("Full Name", "text");
    EXPECT_EQ(TableFieldName("ID", table), "id");
    EXPECT_EQ(TableFieldName("id", table), "id");
    EXPECT_EQ(TableFieldName("FULL name", table), "Full Name");
    EXPECT_EQ(TableFieldName("Qty", table), "Qty");
}

TEST(SheetDisplayNameTest, TheProvidersDollarOnlyWhereNoOtherSheetHasTheName) {
    // Sums$ keeps its dollar because Sums exists; a lone $ stays as it is; Cost$$ loses one dollar
    // only.
    const std::vector<std::string> book = {"Data$", "Sums$", "Sums", "$", "Cost$$"};
    EXPECT_EQ(SheetDisplayName("Data$", book), "Data");
    EXPECT_EQ(SheetDisplayName("Sums$", book), "Sums$");
    EXPECT_EQ(SheetDisplayName("Sums", book), "Sums");
    EXPECT_EQ(SheetDisplayName("$", book), "$");
    EXPECT_EQ(SheetDisplayName("Cost$$", book), "Cost$");
}

TEST(ConfigTest, DialectStatementsAndFlags) {
    TDataOperator data;
    TConfig config(data);
    // The schema is dropped, names go in brackets and a closing bracket inside a name is doubled.
    EXPECT_EQ(config.GetSelectAllSql("dbo", "Orders"), "select * from [Orders]");
    EXPECT_EQ(config.GetCountSql("", "Orders"), "select count(1) from [Orders]");
    EXPECT_EQ(config.GetSelectAllSql("", "a]b"), "select * from [a]]b]");
    EXPECT_FALSE(config.HasDateFormats || config.HasFieldTypes || config.HasSchemas ||
                 config.HasLoadOptions);
    // A bare config's parser offers no date formats and returns empty text for a guess or a key
    // suffix.
    const auto parser = config.CreateDateFormatParser();
    std::vector<std::string> formats;
    parser->FillFormats(formats);
    EXPECT_TRUE(formats.empty());
    EXPECT_EQ(parser->GuessFormat("3/14/1985"), "");
    EXPECT_EQ(parser->GetKeySuffix("7"), "");
    EXPECT_NE(config.CreateSqlCreator(), nullptr);
    EXPECT_NE(config.CreateTableCreator(), nullptr);
    EXPECT_NE(config.CreateDataWriter(), nullptr);
    EXPECT_EQ(&config.Operator(), &data);
}

}  // namespace
}  // namespace tavrio
