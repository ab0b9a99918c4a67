/*
 * Tests TAccessSqlCreator. It takes a table name, field list, type and null-if lists, date
 * formats, a load type and an update key. From them it builds bracketed insert, update and delete
 * texts with one placeholder per field and turns cell values into literals. Placeholders are
 * filled one field at a time or all at once through a template. The TPeople helper sets all of
 * these for a People table; each test varies the fields, load type or key and compares the exact
 * output.
 */
#include "engine/AccessSqlCreator.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// The builder of the People examples: ID (integer), Full Name (text), Age (integer).
struct TPeople {
    // Types are keyed in the table's spelling; tests that change a list later pass it to the
    // creator again.
    TPeople(std::vector<std::string> fieldNames, TLoadType loadType, const char* key = "") {
        fields = std::move(fieldNames);
        types.SetValue("ID", "3");
        types.SetValue("Full Name", "130");
        types.SetValue("Age", "3");
        types.SetValue("Born", "7");
        creator.SetTableName("People");
        creator.SetFields(fields);
        creator.SetFieldTypes(types);
        creator.SetNullIfs(nullIfs);
        creator.SetDateFormats(dateFormats);
        creator.SetLoadType(loadType);
        creator.SetUpdateKey(key);
    }
    std::vector<std::string> fields;
    TNameValueList types, nullIfs, dateFormats;
    TAccessSqlCreator creator;
};

TEST(SqlCreatorTest, InsertTemplateIsByteExact) {
    for (const TLoadType loadType : {TLoadType::Append, TLoadType::Replace}) {
        TPeople p({"ID", "Full Name"}, loadType);
        // Every byte counts: CRLF before Values, a space after each placeholder, and an underscore
        // in a placeholder for each space in its field name. Append and Replace give the same
        // text.
        EXPECT_EQ(p.creator.GetRowSql(),
                  "insert into [People] ([ID],[Full Name]) \r\n  Values (:ID ,:Full_Name ) ")
            << LoadTypeNumber(loadType);
    }
    TPeople none({}, TLoadType::Append);
    none.creator.SetTableName("T");
    // With no fields, both parenthesised lists still appear, the second holding one space.
    EXPECT_EQ(none.creator.GetRowSql(), "insert into [T] () \r\n  Values ( ) ");
}

TEST(SqlCreatorTest, UpdateTemplateIsByteExact) {
    for (const TLoadType loadType : {TLoadType::Update}) {
        // Key "id" matches field ID in any letter case; the key leaves the set list and forms the
        // where clause.
        TPeople p({"ID", "Full Name", "Age"}, loadType, "id");
        EXPECT_EQ(p.creator.GetRowSql(),
                  "update [People] set [Full Name]=:Full_Name ,[Age]=:Age \r\nwhere [ID]=:ID ")
            << LoadTypeNumber(loadType);
    }
    TPeople noKey({"ID", "Age"}, TLoadType::Update, "Other");
    // A key that names no field gives no where clause, and every field stays in the set list.
    EXPECT_EQ(noKey.creator.GetRowSql(), "update [People] set [ID]=:ID ,[Age]=:Age \r\n");
}

TEST(SqlCreatorTest, DeleteAndParameterNames) {
    TPeople p({"ID", "Full Name", "Unit  Price (net)"}, TLoadType::Replace);
    EXPECT_EQ(p.creator.GetDeleteSql(), "delete from [People]");
    // Each space becomes an underscore, two spaces two underscores, and other characters are kept;
    // an index past the last field throws.
    EXPECT_EQ(p.creator.GetParamName(1), "Full_Name");
    EXPECT_EQ(p.creator.GetParamName(2), "Unit__Price_(net)");
    EXPECT_THROW(p.creator.GetParamName(3), TException);
}

TEST(SqlCreatorTest, ClosingBracketsInNamesAreDoubled) {
    // Inside brackets a ] is doubled, so the bracketed name ends only at its final ]; placeholders
    // keep the name as it is, a]b included.
    TPeople p({"a]b", "ID"}, TLoadType::Update, "ID");
    p.creator.SetTableName("x] ; drop table [y");
    EXPECT_EQ(p.creator.GetDeleteSql(), "delete from [x]] ; drop table [y]");
    EXPECT_EQ(p.creator.GetRowSql(),
              "update [x]] ; drop table [y] set [a]]b]=:a]b \r\nwhere [ID]=:ID ");
    p.creator.SetLoadType(TLoadType::Append);
    EXPECT_EQ(p.creator.GetRowSql(),
              "insert into [x]] ; drop table [y] ([a]]b],[ID]) \r\n  Values (:a]b ,:ID ) ");
}

TEST(SqlCreatorTest, ValueLiteralsAndNullTests) {
    // Field 0 (ID) is an integer, 1 (Full Name) text, 2 (Born) has a type and 3 (Other) none; the
    // null-if is keyed in lower case yet applies to Full Name.
    TPeople p({"ID", "Full Name", "Born", "Other"}, TLoadType::Append);
    p.nullIfs.SetValue("full name", "n/a");
    p.creator.SetNullIfs(p.nullIfs);
    struct {
        int field;
        std::u16string value;
        std::u16string literal;
        bool hasValue;
    } cases[] = {
        {0, u"", u"null", false},
        {1, u"", u"''", true},
        {2, u"", u"''", false},
        {3, u"", u"''", false},
        {0, u"NuLl", u"null", false},
        {1, u"null", u"null", false},
        {1, u"N/A", u"null", false},
        {0, u"n/a", u"n/a", true},
        {0, u"42", u"42", true},
        {0, u"abc", u"abc", true},
        {1, u"O'Brien", u"'O''Brien'", true},
        {1, u"Tom'&Jerry", u"'Tom&Jerry'", true},
        {1, u"  Ann ", u"'  Ann '", true},
        {2, u" \t", u"' \t'", false},
        {1, u"\u0416\u4e2d", u"'\u0416\u4e2d'", true},
    };
    // Traced through the cases: an empty value gives null for ID and '' for the others, and only
    // Full Name's '' counts as a value. Null in any case, and N/A against n/a, give null. ID takes
    // n/a, 42 and abc unquoted. Text doubles a single quote and keeps spaces and non-ASCII
    // characters. Born's whitespace-only value is quoted but counts as no value.
    for (const auto& c : cases) {
        EXPECT_EQ(p.creator.ValueLiteral(c.field, c.value), c.literal) << c.field;
        EXPECT_EQ(p.creator.HasValue(c.field, c.value), c.hasValue) << c.field;
    }
    EXPECT_EQ(p.creator.QuoteValue("131", u""), u"null");
    EXPECT_EQ(p.creator.QuoteValue("1310", u"5"), u"'5'");
    EXPECT_EQ(p.creator.QuoteValue("", u"5"), u"'5'");
}

TEST(SqlCreatorTest, FillValueReplacesOneFieldsPlaceholder) {
    TPeople p({"ID", "Full Name"}, TLoadType::Append);
    const std::u16string row =
        u"insert into [People] ([ID],[Full Name]) \r\n  Values (:ID ,:Full_Name ) ";
    // FillValue swaps one placeholder and its trailing space for the literal: ":ID ," becomes "7,"
    // and ":Full_Name )" becomes "'Ann')".
    std::u16string s = p.creator.FillValue(row, 0, u"7");
    s = p.creator.FillValue(s, 1, u"Ann");
    EXPECT_EQ(s, u"insert into [People] ([ID],[Full Name]) \r\n  Values (7,'Ann') ");

    TPeople u({"ID", "Full Name", "Age"}, TLoadType::Update, "ID");
    std::u16string update =
        u"update [People] set [Full Name]=:Full_Name ,[Age]=:Age \r\nwhere [ID]=:ID ";
    // Only Age's placeholder is replaced, ":Age \r\n" becoming "30\r\n"; the key's placeholder
    // stays for a later call.
    update = u.creator.FillValue(update, 2, u"30");
    EXPECT_EQ(update, u"update [People] set [Full Name]=:Full_Name ,[Age]=30\r\nwhere [ID]=:ID ");
}

TEST(SqlCreatorTest, TemplateFillsEveryPlaceholderInOnePass) {
    TPeople p({"Full Name", "ID"}, TLoadType::Append);
    const std::u16string row =
        u"insert into [People] ([Full Name],[ID]) \r\n  Values (:Full_Name ,:ID ) ";
    // The template locates both placeholders once, so Fill puts each literal in its slot without
    // searching text already written.
    const TStatementTemplate t = p.creator.MakeTemplate(row);
    ASSERT_EQ(t.SlotCount(), 2u);
    // The text holds the next field's placeholder: it is not searched again.
    std::vector<std::u16string> literals = {p.creator.ValueLiteral(0, u"see :ID here"),
                                            p.creator.ValueLiteral(1, u"7")};
    std::u16string out;
    t.Fill(literals, out);
    EXPECT_EQ(out, u"insert into [People] ([Full Name],[ID]) \r\n  Values ('see :ID here',7) ");
    // Filling field by field leaves the earlier text alone too.
    std::u16string s = p.creator.FillValue(row, 0, u"see :ID here");
    s = p.creator.FillValue(s, 1, u"7");
    EXPECT_EQ(s, out);
    // A placeholder inside a bracketed name is a name, not a placeholder.
    TPeople odd({"x :ID y", "ID"}, TLoadType::Append);
    const std::u16string oddRow =
        u"insert into [People] ([x :ID y],[ID]) \r\n  Values (:x_:ID_y ,:ID ) ";
    EXPECT_EQ(odd.creator.GetRowSql(),
              "insert into [People] ([x :ID y],[ID]) \r\n  Values (:x_:ID_y ,:ID ) ");
    EXPECT_EQ(odd.creator.MakeTemplate(oddRow).SlotCount(), 2u);
}

// A script carries the number a cell stores, with every digit it needs, and a date cell's date in
// the form the database reads whatever its regional settings; integer codes take whole numbers
// in their range only.
TEST(SqlCreatorTest, NumberAndDateLiteralsOfTheFileDialect) {
    TPeople p({"ID", "Full Name", "Age", "Born", "Ratio", "Small", "Byte", "Flag"},
              TLoadType::Append);
    p.types.SetValue("Ratio", "5");
    p.types.SetValue("Small", "2");
    p.types.SetValue("Byte", "17");
    p.types.SetValue("Flag", "11");
    p.creator.SetFieldTypes(p.types);
    p.creator.GetRowSql();
    // An index past the fields answers false rather than throwing, unlike GetParamName.
    EXPECT_TRUE(p.creator.WantsNumber(0));
    EXPECT_FALSE(p.creator.WantsNumber(1));
    EXPECT_FALSE(p.creator.WantsNumber(7));  // Yes/No takes the text it shows
    EXPECT_TRUE(p.creator.WantsDateSerial(3));
    EXPECT_FALSE(p.creator.WantsDateSerial(0));
    EXPECT_FALSE(p.creator.WantsNumber(99));

    // An error becomes text starting "error: ", so one comparison checks either a literal or a
    // message.
    const auto number = [&](int field, double value) {
        std::u16string out;
        try {
            p.creator.AppendNumberLiteral(out, field, value);
        } catch (const TException& e) {
            return std::string("error: ") + e.what();
        }
        return Utf16ToUtf8(out);
    };
    EXPECT_EQ(number(4, 3.141592653589793), "3.141592653589793");
    // Each number gets the digits it needs to read back exactly: 0.1 + 0.2 needs 17, and 1e22
    // takes exponent form.
    EXPECT_EQ(number(4, 0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(number(4, 12345.678), "12345.678");
    EXPECT_EQ(number(4, -1234567.891), "-1234567.891");
    EXPECT_EQ(number(4, 1e22), "1e+22");
    // ID accepts 2147483647 and refuses 1e15; Small takes -32768 to 32767; Byte refuses 256; a
    // fraction fails for a whole-number field.
    EXPECT_EQ(number(0, 2147483647), "2147483647");
    EXPECT_EQ(number(0, 1e15).substr(0, 6), "error:");
    EXPECT_EQ(number(5, -32768), "-32768");
    EXPECT_EQ(number(5, 32768),
              "error: The field \"Small\" cannot take the value \"32768\": it is outside -32768 "
              "to 32767.");
    EXPECT_EQ(number(5, -32769).substr(0, 6), "error:");
    EXPECT_EQ(number(6, 256).substr(0, 6), "error:");
    EXPECT_EQ(number(0, 2.5),
              "error: The field \"ID\" cannot take the value \"2.5\": it is not a whole "
              "number.");

    const auto date = [&](double serial) {
        std::u16string out;
        try {
            p.creator.AppendDateSerialLiteral(out, 3, serial);
        } catch (const TException& e) {
            return std::string("error: ") + e.what();
        }
        return Utf16ToUtf8(out);
    };
    // Since 0.75 gives 1899-12-30 18:00, serial 0 is 1899-12-30, so 45351 is 2024-02-29 and .75
    // adds 18:00; serial 60 is refused.
    EXPECT_EQ(date(45351), "'2024-02-29 00:00:00'");
    EXPECT_EQ(date(45351.75), "'2024-02-29 18:00:00'");
    EXPECT_EQ(date(0.75), "'1899-12-30 18:00:00'");
    EXPECT_EQ(date(60).substr(0, 6), "error:");
}

}  // namespace
}  // namespace tavrio
