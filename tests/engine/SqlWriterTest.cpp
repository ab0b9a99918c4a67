/*
 * Tests the SQL script writer by writing rows to a file in a temporary folder and comparing the
 * file's bytes exactly. The fixture sets up a bracket-quoting builder over the fields ID and Full
 * Name. Each write sets the load type and update key on the builder, opens a new writer on the
 * same file name, sets each row's values by column index and then writes the row. After each of
 * these steps it checks that no error was recorded, then closes and reads the file back. Unicode
 * output is expected as FF FE followed by UTF-16LE, and other output as UTF-8 with no mark. Later
 * tests cover a PostgreSQL builder with its transaction preamble, date serials, refused values,
 * and whole runs from a fake sheet through the data loader.
 */
#include "engine/SqlWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/AccessSqlCreator.h"
#include "engine/DataLoader.h"
#include "engine/PgSqlCreator.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/HeadlessServices.h"
#include "platform/TextConvert.h"
#include "support/FakeExcelObject.h"

namespace tavrio {
namespace {

namespace fs = std::filesystem;

// The file is read in binary mode so the CRLF line ends reach the comparison unchanged.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes each code unit low byte first, with no byte order mark, so u'A' (0x0041) becomes "A\0". A
// character outside the BMP is already two surrogate units here, so it becomes four bytes.
std::string Utf16le(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

class SqlWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name holds the process id and the test's name, so no two tests and no two
        // concurrent runs share out.sql. TearDown removes the whole folder.
        dir = fs::temp_directory_path() /
              ("tavrio-sqlwriter-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        fields = {"ID", "Full Name"};
        // The expected scripts below write ID's values bare and Full Name's values quoted, so
        // these type codes are fixed by those strings.
        types.SetValue("ID", "3");
        types.SetValue("Full Name", "130");
        creator.SetTableName("People");
        creator.SetFields(fields);
        creator.SetFieldTypes(types);
        // Null-ifs and date formats stay empty, so only the field types shape each value.
        creator.SetNullIfs(nullIfs);
        creator.SetDateFormats(dateFormats);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the rows with a fresh writer and returns the file's bytes.
    std::string Write(const std::vector<std::vector<std::u16string>>& rows, TLoadType loadType,
                      bool unicode, const char* key = "") {
        return WriteWith(creator, rows, loadType, unicode, key);
    }
    std::string WriteWith(TSqlCreator& with, const std::vector<std::vector<std::u16string>>& rows,
                          TLoadType loadType, bool unicode, const char* key = "") {
        // The builder and the writer (below) each take the load type. Setting it again on every
        // call lets the same builder serve Append, Replace and Update in turn.
        with.SetLoadType(loadType);
        with.SetUpdateKey(key);
        // A new writer on the same path for every call. NoRowsAndRewriting relies on this to show
        // that opening replaces what an earlier, longer write left.
        TSqlWriter writer;
        writer.SetFileName((dir / "out.sql").string());
        writer.SetUnicode(unicode);
        writer.SetCreator(&with);
        writer.SetLoadType(loadType);
        writer.Open();
        // EXPECT rather than ASSERT, so a recorded error fails the test but the bytes are still
        // returned and compared.
        EXPECT_EQ(writer.GetLastError(), "");
        for (const auto& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                // Column indexes start at 0 and follow the builder's field order. All of a row's
                // values are set before WriteRow.
                writer.SetValue(static_cast<int>(i), row[i]);
                EXPECT_EQ(writer.GetLastError(), "");
            }
            writer.WriteRow();
            EXPECT_EQ(writer.GetLastError(), "");
        }
        // The file is read only after Close, which is when the checks expect the whole script to
        // be there.
        writer.Close();
        EXPECT_EQ(writer.GetLastError(), "");
        return ReadBytes(dir / "out.sql");
    }

    fs::path dir;
    std::vector<std::string> fields;
    TNameValueList types, nullIfs, dateFormats;
    // The writer holds a pointer to this builder, so the builder must outlive every writer made in
    // Write.
    TAccessSqlCreator creator;
};

// The same script as the UTF-8 expectation in the next test, kept as char16_t so Utf16le can
// encode it.
const char16_t kReplaceScript[] =
    u"delete from [People];\r\n"
    u"insert into [People] ([ID],[Full Name]) \r\n"
    u"  Values (7,'Ann') ;\r\n"
    u"insert into [People] ([ID],[Full Name]) \r\n"
    u"  Values (8,'O''Brien') ;\r\n";

TEST_F(SqlWriterTest, ReplaceScriptIsByteExactInBothEncodings) {
    const std::vector<std::vector<std::u16string>> rows = {{u"7", u"Ann"}, {u"8", u"O'Brien"}};
    // Replace first deletes every row of the table, then inserts one statement per row. The quote
    // in O'Brien is doubled.
    EXPECT_EQ(Write(rows, TLoadType::Replace, false),
              "delete from [People];\r\n"
              "insert into [People] ([ID],[Full Name]) \r\n"
              "  Values (7,'Ann') ;\r\n"
              "insert into [People] ([ID],[Full Name]) \r\n"
              "  Values (8,'O''Brien') ;\r\n");
    EXPECT_EQ(Write(rows, TLoadType::Replace, true), "\xFF\xFE" + Utf16le(kReplaceScript));
}

TEST_F(SqlWriterTest, UpdateAndAppendScripts) {
    // The update key becomes the WHERE clause, and only the other fields are SET.
    EXPECT_EQ(Write({{u"7", u"Ann"}}, TLoadType::Update, false, "ID"),
              "update [People] set [Full Name]='Ann'\r\nwhere [ID]=7;\r\n");
    // An empty value of the ID field is written as null, while an empty text stays ''.
    EXPECT_EQ(Write({{u"", u""}}, TLoadType::Append, false),
              "insert into [People] ([ID],[Full Name]) \r\n  Values (null,'') ;\r\n");
}

TEST_F(SqlWriterTest, NoRowsAndRewriting) {
    // With no rows, a Unicode Append file holds only its byte order mark, and a Replace file still
    // holds its delete.
    EXPECT_EQ(Write({}, TLoadType::Append, true), "\xFF\xFE");
    EXPECT_EQ(Write({}, TLoadType::Replace, false), "delete from [People];\r\n");
    // Three rows, then one row to the same path: the result holds only the single statement, so
    // opening truncates.
    Write({{u"1", u"a"}, {u"2", u"b"}, {u"3", u"c"}}, TLoadType::Append, false);
    EXPECT_EQ(Write({{u"9", u"z"}}, TLoadType::Append, false),
              "insert into [People] ([ID],[Full Name]) \r\n  Values (9,'z') ;\r\n");
}

TEST_F(SqlWriterTest, TextsAreKeptAsTyped) {
    // Cyrillic and Chinese text plus ":ID", which looks like the ID field's placeholder.
    const std::u16string text = u"\u041f\u0440\u0438\u0432\u0435\u0442 \u4e2d\u6587 :ID ok";
    const std::u16string statement =
        u"insert into [People] ([ID],[Full Name]) \r\n  Values (5,'" + text + u"') ;\r\n";
    EXPECT_EQ(Write({{u"5", text}}, TLoadType::Append, true), "\xFF\xFE" + Utf16le(statement));
    // UTF-8 without a byte order mark.
    EXPECT_EQ(Write({{u"5", text}}, TLoadType::Append, false),
              "insert into [People] ([ID],[Full Name]) \r\n  Values (5,'"
              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\xAD\xE6\x96\x87 :ID ok"
              "') ;\r\n");
    // Long texts with characters of two, three and four bytes, also across 32-unit blocks.
    std::u16string mixed;
    // Forty letters, each followed by é when i is a multiple of 7 (including 0), else by a CJK
    // character for multiples of 11, else by a surrogate pair for multiples of 13 (13, 26, 39).
    for (int i = 0; i < 40; ++i) {
        mixed += u"abcdefghijklmnopqrstuvwxyz0123"[i % 30];
        mixed += i % 7 == 0    ? u"\u00e9"
                 : i % 11 == 0 ? u"\u4e2d"
                 : i % 13 == 0 ? u"\U0001F600"
                               : u"";
    }
    // A lone high surrogate. The expectation is whatever Utf16ToUtf8 gives, so the writer must
    // convert exactly as that function does.
    mixed += u"\xD800 lone";
    EXPECT_EQ(Write({{u"1", mixed}}, TLoadType::Append, false),
              "insert into [People] ([ID],[Full Name]) \r\n  Values (1,'" + Utf16ToUtf8(mixed) +
                  "') ;\r\n");
    // A value holding the next field's placeholder does not receive that field's value.
    fields = {"Full Name", "ID"};
    // The fields are reordered so that Full Name comes first. Its value "a :ID b" would get ID's
    // value if placeholders were filled after substitution.
    creator.SetFields(fields);
    EXPECT_EQ(Write({{u"a :ID b", u"6"}}, TLoadType::Append, false),
              "insert into [People] ([Full Name],[ID]) \r\n  Values ('a :ID b',6) ;\r\n");
}

// A PostgreSQL builder over the fixture's fields, with its own type names.
struct TPgTarget {
    // Each listed field gets its PostgreSQL type name. Null-ifs and date formats share the one
    // empty list.
    TPgTarget(const std::vector<std::string>& fields,
              std::initializer_list<std::pair<const char*, const char*>> fieldTypes) {
        for (const auto& [field, type] : fieldTypes) {
            types.SetValue(field, type);
        }
        // The schema appears as "sales"."People" in every expected statement.
        creator.SetSchema("sales");
        creator.SetTableName("People");
        creator.SetFields(fields);
        creator.SetFieldTypes(types);
        creator.SetNullIfs(none);
        creator.SetDateFormats(none);
    }
    TNameValueList types, none;
    TPgSqlCreator creator;
};

TEST_F(SqlWriterTest, PostgreSqlScriptsFillEveryParameterOnce) {
    // Embedded double quotes are doubled in the quoted identifier, as "Full ""Name""".
    fields = {"ID", "Full \"Name\""};
    TPgTarget pg(fields, {{"ID", "integer"}, {"Full \"Name\"", "text"}});
    // Values that hold parameters and quotes are written as typed, never filled again.
    const std::vector<std::vector<std::u16string>> rows = {{u"7", u"it's $1 and $2"},
                                                           {u"8", u"$12 Gr\u00f6\u00dfe"}};
    // Every server script is one transaction, said in its first lines.
    const std::string preamble =
        "-- One transaction: a statement the server refuses keeps nothing of this script, and\r\n"
        "-- neither does a script cut short before its COMMIT.\r\n"
        "SET standard_conforming_strings = on;\r\nBEGIN;\r\n";
    const std::string end = "COMMIT;\r\n";
    // $1, $2 and $12 stay literal inside the quoted values, and single quotes are doubled.
    const std::string inserts =
        R"(INSERT INTO "sales"."People" ("ID", "Full ""Name""") VALUES (7, 'it''s $1 and $2');)"
        "\r\n"
        R"(INSERT INTO "sales"."People" ("ID", "Full ""Name""") VALUES (8, '$12 Größe');)"
        "\r\n";
    struct TCase {
        TLoadType loadType;
        const char* key;
        std::string script;
    };
    const TCase cases[] = {
        {TLoadType::Append, "", preamble + inserts + end},
        {TLoadType::Replace, "", preamble + "DELETE FROM \"sales\".\"People\";\r\n" + inserts + end},
        {TLoadType::Update, "ID",
         preamble +
             R"(UPDATE "sales"."People" SET "Full ""Name""" = 'it''s $1 and $2' WHERE "ID" = 7;)"
             "\r\n"
             R"(UPDATE "sales"."People" SET "Full ""Name""" = '$12 Größe' WHERE "ID" = 8;)"
             "\r\n" +
             end},
    };
    for (const TCase& c : cases) {
        // One builder serves all three cases; WriteWith resets its load type and key each time.
        EXPECT_EQ(WriteWith(pg.creator, rows, c.loadType, false, c.key), c.script);
        // The preamble comes after the byte order mark, encoded as the rest.
        EXPECT_EQ(WriteWith(pg.creator, rows, c.loadType, true, c.key),
                  "\xFF\xFE" + Utf16le(Utf8ToUtf16(c.script)));
    }
    // With no rows, the script is still the preamble and COMMIT.
    EXPECT_EQ(WriteWith(pg.creator, {}, TLoadType::Append, false), preamble + end);
}

TEST_F(SqlWriterTest, PostgreSqlDateSerialsAndRefusedValues) {
    fields = {"ID", "Born", "Seen", "At", "Name"};
    TPgTarget pg(fields, {{"ID", "integer"},
                          {"Born", "date"},
                          {"Seen", "timestamp with time zone"},
                          {"At", "time"},
                          {"Name", "text"}});
    // The load type is set on the builder only; this writer's SetLoadType is not called.
    pg.creator.SetLoadType(TLoadType::Append);
    TSqlWriter writer;
    writer.SetFileName((dir / "out.sql").string());
    writer.SetCreator(&pg.creator);
    writer.Open();
    for (int i = -1; i <= 5; ++i) {
        // Only indexes 1 to 3, the date, timestamp and time columns, want a serial. Index -1, the
        // integer at 0, the text at 4 and 5, past the last field, do not.
        EXPECT_EQ(writer.WantsDateSerial(i), i >= 1 && i <= 3) << i;
    }
    // Giving a serial to the integer column throws instead of recording an error.
    EXPECT_THROW(writer.SetDateSerial(0, 45351), TException);

    struct TRow {
        std::u16string id;
        double born;
        std::u16string bornText;  // used when not empty
        const char* error;        // what the refused row's message holds; null for a good row
    };
    // 45351.75 and 45351 both give 2024-02-29 under the date type, which drops the time. Text that
    // is not a date is refused with that text in the message, and serial 60 is refused naming the
    // field.
    const TRow rows[] = {
        {u"1", 45351.75, u"", nullptr},
        {u"2", 0, u"not a date", "not a date"},
        {u"3", 60, u"", "Born"},  // 1900-02-29, a day that never was
        {u"4", 45351, u"", nullptr},
    };
    for (const TRow& row : rows) {
        writer.SetValue(0, row.id);
        if (row.bornText.empty()) {
            writer.SetDateSerial(1, row.born);
        } else {
            writer.SetValue(1, row.bornText);
        }
        // Setting a value records no error even when it will be refused; the refusal appears at
        // WriteRow.
        EXPECT_EQ(writer.GetLastError(), "");
        // 0.75 of a day is 18:00:00, so Seen becomes '2024-02-29 18:00:00'; 0.5 alone gives At
        // '12:00:00'.
        writer.SetDateSerial(2, 45351.75);
        writer.SetDateSerial(3, 0.5);
        writer.SetValue(4, u"Ann");
        writer.WriteRow();
        if (row.error == nullptr) {
            EXPECT_EQ(writer.GetLastError(), "");
        } else {
            EXPECT_NE(writer.GetLastError().find(row.error), std::string::npos)
                << writer.GetLastError();
            // A refused row does not end the run, so the next row is still accepted.
            EXPECT_FALSE(writer.GetEndsRun());
        }
    }
    writer.Close();
    const std::string insert =
        R"(INSERT INTO "sales"."People" ("ID", "Born", "Seen", "At", "Name") VALUES )";
    // Only rows 1 and 4 reach the file, between the builder's preamble and COMMIT.
    EXPECT_EQ(ReadBytes(dir / "out.sql"),
              TPgSqlCreator::ScriptPreamble() + insert +
                  "(1, '2024-02-29', '2024-02-29 18:00:00', '12:00:00', 'Ann');\r\n" + insert +
                  "(4, '2024-02-29', '2024-02-29 18:00:00', '12:00:00', 'Ann');\r\nCOMMIT;\r\n");
}

TEST_F(SqlWriterTest, FileThatCannotBeCreatedRaises) {
    TSqlWriter writer;
    // The subfolder "missing" is never created, so Open cannot create the file.
    const std::string name = (dir / "missing" / "out.sql").string();
    writer.SetFileName(name);
    writer.SetCreator(&creator);
    try {
        writer.Open();
        FAIL() << "no error";
    } catch (const TException& e) {
        // The message quotes the path, then adds the system's reason.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + name + "\". No such file or directory");
    }
}

}  // namespace
}  // namespace tavrio

namespace tavrio {
namespace {

TEST_F(SqlWriterTest, RunFromASheetIntoAScript) {
    using testing::TFakeExcelObject;
    const std::vector<testing::TFakeSheet> sheets = {
        {"People", {{u"Full Name", u"ID"}, {u"Ann", u"7"}, {u"O'Brien", u"8"}}}};
    TExcelReader reader;
    reader.SetBackendFactory(
        [sheets](const std::string&) { return std::make_unique<TFakeExcelObject>(sheets); });
    reader.SetFileName("people.xls");
    reader.Open();
    reader.SelectSheet(0);
    // Row 1 is a header, so the data starts at sheet row 2.
    reader.SetHeader(true);
    creator.SetLoadType(TLoadType::Replace);
    TSqlWriter writer;
    writer.SetFileName((dir / "people.sql").string());
    writer.SetCreator(&creator);
    writer.SetLoadType(TLoadType::Replace);
    TDataLoader loader;
    loader.SetReader(&reader);
    loader.SetWriter(&writer);
    // Sheet columns are 1-based and listed in field order: column 2 (ID) feeds ID, and column 1
    // feeds Full Name.
    loader.SetColumns({"2", "1"});
    loader.Run();
    EXPECT_EQ(ReadBytes(dir / "people.sql"),
              "delete from [People];\r\n"
              "insert into [People] ([ID],[Full Name]) \r\n"
              "  Values (7,'Ann') ;\r\n"
              "insert into [People] ([ID],[Full Name]) \r\n"
              "  Values (8,'O''Brien') ;\r\n");
}

// A value the builder refuses fails its row alone, logged with the row, field and value.
TEST_F(SqlWriterTest, RunIntoAPostgreSqlScriptSkipsARowWithARefusedValue) {
    using testing::TFakeExcelObject;
    const std::vector<testing::TFakeSheet> sheets = {
        {"People", {{u"ID", u"Born"}, {u"1", u"2024-02-29"}, {u"2", u"31.02.2024"}, {u"3", u""}}}};
    TExcelReader reader;
    reader.SetBackendFactory(
        [sheets](const std::string&) { return std::make_unique<TFakeExcelObject>(sheets); });
    reader.SetFileName("people.xls");
    reader.Open();
    reader.SelectSheet(0);
    reader.SetHeader(true);
    fields = {"ID", "Born"};
    TPgTarget pg(fields, {{"ID", "integer"}, {"Born", "date"}});
    pg.creator.SetLoadType(TLoadType::Append);
    TSqlWriter writer;
    writer.SetFileName((dir / "people.sql").string());
    writer.SetCreator(&pg.creator);
    TMemoryLogView memo;
    TDataLoader loader;
    loader.SetMemo(&memo);
    loader.SetReader(&reader);
    loader.SetWriter(&writer);
    loader.SetColumns({"1", "2"});
    loader.Run();
    // Only the row with the impossible date fails. The empty Born of the last row is written as
    // NULL.
    EXPECT_EQ(loader.GetFailedRows(), 1);
    std::string log;
    for (const std::string& line : memo.Lines()) {
        log += line + "\n";
    }
    // The log must name the sheet row, the quoted field and the refused text.
    for (const char* needle : {"Row: 3", "\"Born\"", "31.02.2024"}) {
        EXPECT_NE(log.find(needle), std::string::npos) << needle << " in\n" << log;
    }
    const std::string insert = R"(INSERT INTO "sales"."People" ("ID", "Born") VALUES )";
    EXPECT_EQ(ReadBytes(dir / "people.sql"), TPgSqlCreator::ScriptPreamble() + insert +
                                                 "(1, '2024-02-29');\r\n" + insert +
                                                 "(3, NULL);\r\nCOMMIT;\r\n");
}

}  // namespace
}  // namespace tavrio
