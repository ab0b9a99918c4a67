/*
 * Exercises TPgSqlCreator, which builds a parameterized INSERT, UPDATE or DELETE for one table
 * from its field list. It then turns cell text or spreadsheet date serials into SQL literals by
 * field type and fills them into the statement's $n placeholders. Every test sets up a creator
 * through TPgPeople and calls GetRowSql before the per-field calls (ValueLiteral, HasValue,
 * WantsDateSerial). TStatementTemplate cuts a statement at its placeholders once, so each row is
 * filled without a new scan. The static FillParameters and FillParameter give the same text in one
 * shot.
 */
#include "engine/PgSqlCreator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/PgDateFormatParser.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// A builder over its own lists, for table People in schema sales unless told otherwise.
struct TPgPeople {
    explicit TPgPeople(std::vector<std::string> fieldNames, TLoadType loadType = TLoadType::Append,
                       std::string key = "") {
        // Fields are moved into the struct's own list and that list is passed in. Types, null
        // markers and formats are filled by the tests only after construction, yet they still
        // shape the literals, so all these lists live in the struct beside the creator. Being
        // declared first, they are built before the creator and destroyed after it.
        fields = std::move(fieldNames);
        creator.SetSchema("sales");
        creator.SetTableName("People");
        creator.SetFields(fields);
        creator.SetFieldTypes(types);
        creator.SetNullIfs(nullIfs);
        creator.SetDateFormats(dateFormats);
        creator.SetLoadType(loadType);
        creator.SetUpdateKey(std::move(key));
    }
    std::vector<std::string> fields;
    TNameValueList types, nullIfs, dateFormats;
    TPgSqlCreator creator;
};

// Each name is double-quoted with its inner quotes doubled, so quotes, SQL text, spaces and
// non-ASCII all stay inside one identifier. An empty schema drops the qualifier. Append and
// Replace give byte-identical text.
TEST(PgSqlCreatorTest, StatementsAreByteExactWithAwkwardNames) {
    struct TCase {
        const char* schema;
        const char* table;
        std::vector<std::string> fields;
        const char* insert;
        const char* del;
    };
    const TCase cases[] = {
        {"sales",
         "People",
         {"ID", "Full Name"},
         R"(INSERT INTO "sales"."People" ("ID", "Full Name") VALUES ($1, $2))",
         R"(DELETE FROM "sales"."People")"},
        {"",
         "People",
         {"ID"},
         R"(INSERT INTO "People" ("ID") VALUES ($1))",
         R"(DELETE FROM "People")"},
        {R"(my"schema)",
         R"(O"Brien's "table")",
         {R"(a"b)", "x); DROP TABLE t; --", "Größe €"},
         R"(INSERT INTO "my""schema"."O""Brien's ""table""" ("a""b", "x); DROP TABLE t; --", )"
         R"("Größe €") VALUES ($1, $2, $3))",
         R"(DELETE FROM "my""schema"."O""Brien's ""table""")"},
    };
    for (const TCase& c : cases) {
        for (const TLoadType loadType : {TLoadType::Append, TLoadType::Replace}) {
            TPgPeople p(c.fields, loadType);
            p.creator.SetSchema(c.schema);
            p.creator.SetTableName(c.table);
            EXPECT_EQ(p.creator.GetRowSql(), c.insert);
            EXPECT_EQ(p.creator.GetDeleteSql(), c.del);
        }
    }
}

// With fields Full Name, id and Age and the key "ID", the key matches "id" ignoring case.
// Parameters keep field positions, so SET uses $1 and $3 and WHERE takes $2. GetParamName(3)
// throws because only $1 to $3 exist.
TEST(PgSqlCreatorTest, UpdateSetsEveryFieldButTheKeyWithParametersInFieldOrder) {
    TPgPeople p({"Full Name", "id", "Age"}, TLoadType::Update, "ID");
    EXPECT_EQ(p.creator.GetRowSql(),
              R"(UPDATE "sales"."People" SET "Full Name" = $1, "Age" = $3 WHERE "id" = $2)");
    EXPECT_EQ(p.creator.GetParamName(0), "$1");
    EXPECT_EQ(p.creator.GetParamName(2), "$3");
    EXPECT_THROW(p.creator.GetParamName(3), TException);

    // Quoted names keep their case, so an exact match is the key before a case-blind one.
    TPgPeople exact({"ID", "id", "Age"}, TLoadType::Update, "id");
    // Both "ID" and "id" exist here. The key "id" matches the second exactly, which leaves "ID" as
    // a column to set.
    EXPECT_EQ(exact.creator.GetRowSql(),
              R"(UPDATE "sales"."People" SET "ID" = $1, "Age" = $3 WHERE "id" = $2)");
}

// GetRowSql throws in three cases: a key naming no field, a key that is the only field (leaving
// nothing to SET), and an empty field name. The first message quotes the missing key.
TEST(PgSqlCreatorTest, UpdateWithoutUsableKeyIsRefused) {
    TPgPeople noKey({"ID", "Age"}, TLoadType::Update, "Other");
    try {
        noKey.creator.GetRowSql();
        FAIL() << "an UPDATE without a key would change every row";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("\"Other\""), std::string::npos) << e.what();
    }
    TPgPeople onlyKey({"ID"}, TLoadType::Update, "ID");
    EXPECT_THROW(onlyKey.creator.GetRowSql(), TException);
    TPgPeople badName({""}, TLoadType::Append);
    EXPECT_THROW(badName.creator.GetRowSql(), TException);
}

// Numbers that fit the type after trimming come out unquoted and normalized (" -007.00 " becomes
// -7), and numeric text keeps every digit. Numbers that do not fit are quoted as text: 12.5 for
// integer, 2147483648 past the integer maximum, 40000 past smallint. Blank text, or "null" in any
// case, gives NULL, except that empty text stays ''. Booleans take true/yes/1 and false/no/0. Text
// doubles single quotes and keeps backslashes and spaces. Timestamps gain seconds, or a zero time.
TEST(PgSqlCreatorTest, LiteralsByType) {
    struct TCase {
        const char* type;
        std::u16string value;
        std::u16string literal;
    };
    const TCase cases[] = {
        {"integer", u"42", u"42"},
        {"integer", u" -007.00 ", u"-7"},
        {"integer", u"12.5", u"'12.5'"},
        {"integer", u"2147483648", u"'2147483648'"},
        {"bigint", u"9223372036854775807", u"9223372036854775807"},
        {"smallint", u"40000", u"'40000'"},
        {"integer", u"abc", u"'abc'"},
        {"integer", u"", u"NULL"},
        {"integer", u"  ", u"NULL"},
        {"numeric(12,2)", u"123456789012345.678901", u"123456789012345.678901"},
        {"numeric", u"0.1000000000000000055511151231257827",
         u"0.1000000000000000055511151231257827"},
        {"double precision", u"-1.5E-7", u"-1.5E-7"},
        {"real", u"1,5", u"'1,5'"},
        {"numeric", u"1); DROP TABLE x; --", u"'1); DROP TABLE x; --'"},
        {"boolean", u"TRUE", u"true"},
        {"boolean", u"yes", u"true"},
        {"boolean", u"1", u"true"},
        {"boolean", u"False", u"false"},
        {"boolean", u"NO", u"false"},
        {"boolean", u"0", u"false"},
        {"boolean", u"maybe", u"'maybe'"},
        {"text", u"O'Brien", u"'O''Brien'"},
        {"text", u"Tom'&Jerry", u"'Tom''&Jerry'"},
        {"text", u"C:\\temp\\", u"'C:\\temp\\'"},
        {"text", u" Ann ", u"' Ann '"},
        {"text", u"", u"''"},
        {"character varying(20)", u"Größe", u"'Größe'"},
        {"char(3)", u"', '", u"''', '''"},
        {"date", u"2024-02-29", u"'2024-02-29'"},
        {"timestamp", u"2024-02-29 13:05", u"'2024-02-29 13:05:00'"},
        {"timestamp with time zone", u"2024-02-29", u"'2024-02-29 00:00:00'"},
        {"date", u"", u"NULL"},
        {"uuid", u"", u"NULL"},
        {"jsonb", u"{\"a\": 'b'}", u"'{\"a\": ''b''}'"},
        {"time", u"13:05", u"'13:05'"},
        {"", u"x", u"'x'"},
        {"integer", u"null", u"NULL"},
        {"text", u"Null", u"NULL"},
    };
    for (const TCase& c : cases) {
        // Each case gets a fresh creator, so no type from one case reaches the next.
        TPgPeople p({"F"});
        p.types.SetValue("F", c.type);
        p.creator.GetRowSql();
        EXPECT_EQ(p.creator.ValueLiteral(0, c.value), c.literal) << c.type;
    }
}

// The marker "n/a" on Name matches ignoring case ("N/A"), but not with a trailing space, and empty
// text still counts as a value for text. For integer Age, whitespace or "NULL" has no value, yet
// "N/A" does, because the marker is set only on Name. For date Born, empty has no value.
TEST(PgSqlCreatorTest, NullIfsAndHasValue) {
    TPgPeople p({"Name", "Age", "Born"});
    p.types.SetValue("Name", "text");
    p.types.SetValue("Age", "integer");
    p.types.SetValue("Born", "date");
    p.nullIfs.SetValue("Name", "n/a");
    p.creator.GetRowSql();
    EXPECT_FALSE(p.creator.HasValue(0, u"N/A"));
    EXPECT_EQ(p.creator.ValueLiteral(0, u"N/A"), u"NULL");
    EXPECT_TRUE(p.creator.HasValue(0, u""));
    EXPECT_TRUE(p.creator.HasValue(0, u"n/a "));
    EXPECT_FALSE(p.creator.HasValue(1, u" \t"));
    EXPECT_FALSE(p.creator.HasValue(1, u"NULL"));
    EXPECT_TRUE(p.creator.HasValue(1, u"N/A"));
    EXPECT_FALSE(p.creator.HasValue(2, u""));
}

// A format key is the field name plus KeySuffix of its type. DD.MM.YYYY reads 03.04.2024 as 3
// April. MM/DD/YYYY HH24:MI reads 03/04/2024 7:30 as 4 March 07:30:00, taking a one-digit hour.
// The day 31.02.2024 throws, naming both the field and the text.
TEST(PgSqlCreatorTest, DatesAreReadWithTheFieldsFormat) {
    TPgPeople p({"Born", "Seen"});
    p.types.SetValue("Born", "date");
    p.types.SetValue("Seen", "timestamp");
    p.dateFormats.SetValue("Born" + TPgDateFormatParser::KeySuffix("date"), "DD.MM.YYYY");
    p.dateFormats.SetValue("Seen" + TPgDateFormatParser::KeySuffix("timestamp"),
                           "MM/DD/YYYY HH24:MI");
    p.creator.GetRowSql();
    EXPECT_EQ(p.creator.ValueLiteral(0, u"03.04.2024"), u"'2024-04-03'");
    EXPECT_EQ(p.creator.ValueLiteral(1, u"03/04/2024 7:30"), u"'2024-03-04 07:30:00'");
    try {
        p.creator.ValueLiteral(0, u"31.02.2024");
        FAIL() << "a day that does not exist was accepted";
    } catch (const TException& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("\"Born\""), std::string::npos) << message;
        EXPECT_NE(message.find("\"31.02.2024\""), std::string::npos) << message;
    }
    // Without a format only ISO dates are read: a day and a month are never guessed.
    TPgPeople bare({"Born"});
    bare.types.SetValue("Born", "date");
    bare.creator.GetRowSql();
    EXPECT_THROW(bare.creator.ValueLiteral(0, u"03/04/2024"), TException);
}

TEST(PgSqlCreatorTest, NulCharactersAreRefused) {
    // The three-character string a, NUL, b is built with an explicit length, so the NUL really
    // reaches ValueLiteral, which must throw.
    TPgPeople p({"Name"});
    p.types.SetValue("Name", "text");
    p.creator.GetRowSql();
    EXPECT_THROW(p.creator.ValueLiteral(0, std::u16string(u"a\0b", 3)), TException);
}

// $n is replaced only outside quoted identifiers and string literals, with doubled quotes read as
// escapes. $10 stays because only two values are given. The value '$2' lands in $1 and is not
// searched again. FillValue fills field index 1 ($2) with its own literal, and FillParameter fills
// by number, here 10.
TEST(PgSqlCreatorTest, FillingReplacesOnlyParametersOutsideQuotes) {
    TPgPeople p({"ID", "Name"});
    p.types.SetValue("Name", "text");
    const std::u16string sql = u"INSERT INTO \"t\" (\"$1 \", \"x''$2\") VALUES ($1, $2, '$1', $10)";
    // A literal holding a later parameter's name is never searched again.
    EXPECT_EQ(TPgSqlCreator::FillParameters(sql, {u"'$2'", u"'b'"}),
              u"INSERT INTO \"t\" (\"$1 \", \"x''$2\") VALUES ('$2', 'b', '$1', $10)");
    p.creator.GetRowSql();
    const std::u16string once = p.creator.FillValue(sql, 1, u"it's $1");
    EXPECT_EQ(once, u"INSERT INTO \"t\" (\"$1 \", \"x''$2\") VALUES ($1, 'it''s $1', '$1', $10)");
    EXPECT_EQ(TPgSqlCreator::FillParameter(once, 10, u"NULL"),
              u"INSERT INTO \"t\" (\"$1 \", \"x''$2\") VALUES ($1, 'it''s $1', '$1', NULL)");
}

TEST(PgSqlCreatorTest, ScriptOfARowFromTheTemplate) {
    // For an UPDATE keyed by ID, literals made in field order (7, 'O''Brien', true) fill the row
    // SQL, and the key lands in WHERE. The preamble ends by turning standard_conforming_strings
    // on, so backslashes in literals stay literal, and then opens a transaction. GetScriptEnd
    // closes it with COMMIT. Lines end in CRLF.
    TPgPeople p({"ID", "Full Name", "Paid"}, TLoadType::Update, "ID");
    p.types.SetValue("ID", "bigint");
    p.types.SetValue("Full Name", "text");
    p.types.SetValue("Paid", "boolean");
    const std::u16string sql = Utf8ToUtf16(p.creator.GetRowSql());
    const std::vector<std::u16string> literals = {p.creator.ValueLiteral(0, u"7"),
                                                  p.creator.ValueLiteral(1, u"O'Brien"),
                                                  p.creator.ValueLiteral(2, u"Yes")};
    EXPECT_EQ(TPgSqlCreator::FillParameters(sql, literals),
              u"UPDATE \"sales\".\"People\" SET \"Full Name\" = 'O''Brien', \"Paid\" = true "
              u"WHERE \"ID\" = 7");
    const std::string preamble = TPgSqlCreator::ScriptPreamble();
    EXPECT_TRUE(preamble.starts_with("-- One transaction")) << preamble;
    EXPECT_TRUE(preamble.ends_with("SET standard_conforming_strings = on;\r\nBEGIN;\r\n")) << preamble;
    EXPECT_EQ(p.creator.GetScriptEnd(), "COMMIT;\r\n");
    EXPECT_EQ(p.creator.GetScriptPreamble(), TPgSqlCreator::ScriptPreamble());
}

// MakeTemplate cuts the row SQL at each placeholder. Slot 11 belongs to field 11 and holds $12,
// read as a whole number, and filling all twelve slots matches FillParameters.
TEST(PgSqlCreatorTest, TemplateCutsAtWholeParameterNumbers) {
    // Twelve fields: $12 is the twelfth parameter, not $1 followed by "2".
    std::vector<std::string> names;
    std::vector<std::u16string> literals;
    for (int i = 1; i <= 12; ++i) {
        names.push_back("F" + std::to_string(i));
        literals.push_back(u"'v" + Utf8ToUtf16(std::to_string(i)) + u"'");
    }
    TPgPeople p(names);
    const std::u16string row = Utf8ToUtf16(p.creator.GetRowSql());
    const TStatementTemplate t = p.creator.MakeTemplate(row);
    ASSERT_EQ(t.SlotCount(), 12u);
    EXPECT_EQ(t.SlotField(11), 11);
    EXPECT_EQ(t.Placeholder(11), u"$12");
    std::u16string out;
    t.Fill(literals, out);
    EXPECT_EQ(out,
              u"INSERT INTO \"sales\".\"People\" (\"F1\", \"F2\", \"F3\", \"F4\", \"F5\", "
              u"\"F6\", \"F7\", \"F8\", \"F9\", \"F10\", \"F11\", \"F12\") VALUES ('v1', "
              u"'v2', 'v3', 'v4', 'v5', 'v6', 'v7', 'v8', 'v9', 'v10', 'v11', 'v12')");
    EXPECT_EQ(TPgSqlCreator::FillParameters(row, literals), out);

    // Two fields: what is a parameter and what is text.
    struct TCase {
        std::u16string statement;
        std::u16string filled;
    };
    // With two values, only $1 and $2 are parameters, so $12, $0 and $3 stay text. Anything quoted
    // stays, including after doubled quotes. A $n right after a letter, an underscore, $ or é
    // stays, while "(" counts as a boundary. An unclosed quote keeps the rest of the text. A
    // number too large to read stays as it is.
    const TCase cases[] = {
        {u"$1, $2, $12, $0, $3", u"A, B, $12, $0, $3"},
        {u"\"$1\", '$2', \"a\"\"$1\", 'it''s $2', $2", u"\"$1\", '$2', \"a\"\"$1\", 'it''s $2', B"},
        {u"x$1 _$1 $$1 \u00e9$1 ($1)", u"x$1 _$1 $$1 \u00e9$1 (A)"},
        {u"$1 '$2 unclosed", u"A '$2 unclosed"},
        {u"$99999999999999999999999 $2", u"$99999999999999999999999 B"},
        {u"", u""},
    };
    for (const TCase& c : cases) {
        const TStatementTemplate two = TStatementTemplate::Numbered(c.statement, 2);
        std::u16string filled;
        two.Fill({u"A", u"B"}, filled);
        EXPECT_EQ(filled, c.filled) << Utf16ToUtf8(c.statement);
        // A field without a value keeps its own placeholder.
        EXPECT_EQ(two.FillField(0, u"A"), TPgSqlCreator::FillParameter(c.statement, 1, u"A"));
    }
}

// Date, timestamp, timestamptz and time types want a serial; text, integer and interval do not.
// 45351.75 is 2024-02-29 plus three quarters of a day (18:00). Date keeps the day, time keeps the
// fraction and timestamp keeps both, and serial 1 is 1900-01-01. The zoned types write no offset.
TEST(PgSqlCreatorTest, DateSerialsByType) {
    struct TCase {
        const char* type;
        bool wanted;
        double serial;
        std::u16string literal;
    };
    const TCase cases[] = {
        {"date", true, 45351.75, u"'2024-02-29'"},
        {"timestamp", true, 45351.75, u"'2024-02-29 18:00:00'"},
        {"timestamp(3) without time zone", true, 1, u"'1900-01-01 00:00:00'"},
        {"timestamptz", true, 45351.5, u"'2024-02-29 12:00:00'"},
        {"time", true, 45351.75, u"'18:00:00'"},
        {"time with time zone", true, 0.25, u"'06:00:00'"},
        {"text", false, 0, u""},
        {"integer", false, 0, u""},
        {"interval", false, 0, u""},
    };
    for (const TCase& c : cases) {
        TPgPeople p({"F"});
        p.types.SetValue("F", c.type);
        p.creator.GetRowSql();
        EXPECT_EQ(p.creator.WantsDateSerial(0), c.wanted) << c.type;
        if (c.wanted) {
            std::u16string literal;
            p.creator.AppendDateSerialLiteral(literal, 0, c.serial);
            EXPECT_EQ(literal, c.literal) << c.type;
        }
    }
    // Indexes 1 and -1 lie outside the single field, so they want no serial. Serials 60, 0, -1,
    // 1e9 and NaN each throw a message that names the field.
    TPgPeople p({"Born"});
    p.types.SetValue("Born", "date");
    p.creator.GetRowSql();
    EXPECT_FALSE(p.creator.WantsDateSerial(1));
    EXPECT_FALSE(p.creator.WantsDateSerial(-1));
    for (const double serial : {60.0, 0.0, -1.0, 1e9, std::nan("")}) {
        std::u16string literal;
        try {
            p.creator.AppendDateSerialLiteral(literal, 0, serial);
            FAIL() << serial << " is no date";
        } catch (const TException& e) {
            EXPECT_NE(std::string(e.what()).find("\"Born\""), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace tavrio
