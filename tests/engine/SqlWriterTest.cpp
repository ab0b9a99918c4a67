#include "engine/SqlWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/AccessSqlCreator.h"
#include "engine/DataLoader.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"
#include "support/FakeExcelObject.h"

namespace tavrio {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
        dir = fs::temp_directory_path() /
              ("tavrio-sqlwriter-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        fields = {"ID", "Full Name"};
        types.SetValue("ID", "3");
        types.SetValue("Full Name", "130");
        creator.SetTableName("People");
        creator.SetFields(fields);
        creator.SetFieldTypes(types);
        creator.SetNullIfs(nullIfs);
        creator.SetDateFormats(dateFormats);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the rows with a fresh writer and returns the file's bytes.
    std::string Write(const std::vector<std::vector<std::u16string>>& rows, TLoadType loadType,
                      bool unicode, const char* key = "") {
        creator.SetLoadType(loadType);
        creator.SetUpdateKey(key);
        TSqlWriter writer;
        writer.SetFileName((dir / "out.sql").string());
        writer.SetUnicode(unicode);
        writer.SetCreator(&creator);
        writer.SetLoadType(loadType);
        writer.Open();
        EXPECT_EQ(writer.GetLastError(), "");
        for (const auto& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                writer.SetValue(static_cast<int>(i), row[i]);
                EXPECT_EQ(writer.GetLastError(), "");
            }
            writer.WriteRow();
            EXPECT_EQ(writer.GetLastError(), "");
        }
        writer.Close();
        EXPECT_EQ(writer.GetLastError(), "");
        return ReadBytes(dir / "out.sql");
    }

    fs::path dir;
    std::vector<std::string> fields;
    TNameValueList types, nullIfs, dateFormats;
    TAccessSqlCreator creator;
};

const char16_t kReplaceScript[] =
    u"delete from [People];\r\n"
    u"insert into [People] ([ID],[Full Name]) \r\n"
    u"  Values (7,'Ann') ;\r\n"
    u"insert into [People] ([ID],[Full Name]) \r\n"
    u"  Values (8,'O''Brien') ;\r\n";

TEST_F(SqlWriterTest, ReplaceScriptIsByteExactInBothEncodings) {
    const std::vector<std::vector<std::u16string>> rows = {{u"7", u"Ann"}, {u"8", u"O'Brien"}};
    EXPECT_EQ(Write(rows, TLoadType::Replace, false),
              "delete from [People];\r\n"
              "insert into [People] ([ID],[Full Name]) \r\n"
              "  Values (7,'Ann') ;\r\n"
              "insert into [People] ([ID],[Full Name]) \r\n"
              "  Values (8,'O''Brien') ;\r\n");
    EXPECT_EQ(Write(rows, TLoadType::Replace, true), "\xFF\xFE" + Utf16le(kReplaceScript));
}

TEST_F(SqlWriterTest, UpdateAndAppendScripts) {
    EXPECT_EQ(Write({{u"7", u"Ann"}}, TLoadType::Update, false, "ID"),
              "update [People] set [Full Name]='Ann'\r\nwhere [ID]=7;\r\n");
    EXPECT_EQ(Write({{u"", u""}}, TLoadType::Append, false),
              "insert into [People] ([ID],[Full Name]) \r\n  Values (null,'') ;\r\n");
}

TEST_F(SqlWriterTest, NoRowsAndRewriting) {
    EXPECT_EQ(Write({}, TLoadType::Append, true), "\xFF\xFE");
    EXPECT_EQ(Write({}, TLoadType::Replace, false), "delete from [People];\r\n");
    Write({{u"1", u"a"}, {u"2", u"b"}, {u"3", u"c"}}, TLoadType::Append, false);
    EXPECT_EQ(Write({{u"9", u"z"}}, TLoadType::Append, false),
              "insert into [People] ([ID],[Full Name]) \r\n  Values (9,'z') ;\r\n");
}

TEST_F(SqlWriterTest, TextsAreKeptAsTyped) {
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
    for (int i = 0; i < 40; ++i) {
        mixed += u"abcdefghijklmnopqrstuvwxyz0123"[i % 30];
        mixed += i % 7 == 0    ? u"\u00e9"
                 : i % 11 == 0 ? u"\u4e2d"
                 : i % 13 == 0 ? u"\U0001F600"
                               : u"";
    }
    mixed += u"\xD800 lone";
    EXPECT_EQ(Write({{u"1", mixed}}, TLoadType::Append, false),
              "insert into [People] ([ID],[Full Name]) \r\n  Values (1,'" + Utf16ToUtf8(mixed) +
                  "') ;\r\n");
    // A value holding the next field's placeholder does not receive that field's value.
    fields = {"Full Name", "ID"};
    creator.SetFields(fields);
    EXPECT_EQ(Write({{u"a :ID b", u"6"}}, TLoadType::Append, false),
              "insert into [People] ([Full Name],[ID]) \r\n  Values ('a :ID b',6) ;\r\n");
}

TEST_F(SqlWriterTest, FileThatCannotBeCreatedRaises) {
    TSqlWriter writer;
    const std::string name = (dir / "missing" / "out.sql").string();
    writer.SetFileName(name);
    writer.SetCreator(&creator);
    try {
        writer.Open();
        FAIL() << "no error";
    } catch (const TException& e) {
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
    reader.SetHeader(true);
    creator.SetLoadType(TLoadType::Replace);
    TSqlWriter writer;
    writer.SetFileName((dir / "people.sql").string());
    writer.SetCreator(&creator);
    writer.SetLoadType(TLoadType::Replace);
    TDataLoader loader;
    loader.SetReader(&reader);
    loader.SetWriter(&writer);
    loader.SetColumns({"2", "1"});
    loader.Run();
    EXPECT_EQ(ReadBytes(dir / "people.sql"),
              "delete from [People];\r\n"
              "insert into [People] ([ID],[Full Name]) \r\n"
              "  Values (7,'Ann') ;\r\n"
              "insert into [People] ([ID],[Full Name]) \r\n"
              "  Values (8,'O''Brien') ;\r\n");
}

}  // namespace
}  // namespace tavrio
