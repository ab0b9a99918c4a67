/*
 * Tests how TExcelLoadConfig reads and writes session files. Each test works on its own people.xlf
 * in a temporary folder, builds or hand-writes that file, then loads it back through LoadFromFile
 * and compares either fields or exact bytes. People gives one filled-in config that several tests
 * save, and ReadBytes and WriteBytes let tests check output byte for byte and write exact input.
 * Refused input must throw TException, and the message must name the file.
 */
#include "engine/ExcelLoadConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Exception.h"

namespace tavrio {
namespace {

namespace fs = std::filesystem;

class ExcelLoadConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so tests running at the same
        // time never share a file; TearDown removes the folder with everything in it.
        dir = fs::temp_directory_path() /
              ("tavrio-session-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        file = (dir / "people.xlf").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string ReadBytes() const {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void WriteBytes(const std::string& bytes) const {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // A fresh default config is made for each load, so keys missing from the file keep their
    // defaults, as the missing-file case in ReadingRules expects.
    TExcelLoadConfig Load() const {
        TExcelLoadConfig config;
        config.LoadFromFile(file);
        return config;
    }

    // The DataFile with a space and an umlaut and the field "Unit Price" check that values are
    // written unquoted and read back byte for byte.
    static TExcelLoadConfig People() {
        TExcelLoadConfig c;
        c.DataFile = "/data/Kunden Müller.xls";
        c.Sheet = "Sheet1";
        c.Header = true;
        c.Table = "People";
        c.Columns = {1, 2, 5};
        // Each entry is name, type code, date format and null-if text, in that order; it is
        // written as name*type*format*nullif.
        c.Fields = {{"ID", "3", "", "NULL"},
                    {"Unit Price", "5", "", "n/a"},
                    {"Born", "7", "yyyy-mm-dd", ""}};
        c.LoadPart = true;
        c.LoadRows = 100;
        c.SkipRows = 2;
        c.LoadType = TLoadType::Update;
        c.UpdateKey = "ID";
        return c;
    }

    fs::path dir;
    std::string file;
};

TEST_F(ExcelLoadConfigTest, NewFileHasEveryKeyInOrder) {
    People().SaveToFile(file);
    // Lines end in CRLF, a true Header is written as -1, the empty Schema is still written,
    // LoadPart shows as LoadRowsType=Part, and Update is written as 2.
    EXPECT_EQ(ReadBytes(),
              "[Load]\r\n"
              "DataFile=/data/Kunden Müller.xls\r\n"
              "Sheet=Sheet1\r\n"
              "Header=-1\r\n"
              "Schema=\r\n"
              "Table=People\r\n"
              "Columns=1|2|5\r\n"
              "Fields=ID*3**NULL|Unit Price*5**n/a|Born*7*yyyy-mm-dd*\r\n"
              "LoadRowsType=Part\r\n"
              "LoadRows=100\r\n"
              "SkipRows=2\r\n"
              "LoadType=2\r\n"
              "UpdateKey=ID\r\n");
}

TEST_F(ExcelLoadConfigTest, RoundTrip) {
    People().SaveToFile(file);
    const TExcelLoadConfig c = Load();
    EXPECT_EQ(c.DataFile, "/data/Kunden Müller.xls");
    EXPECT_EQ(c.Sheet, "Sheet1");
    EXPECT_TRUE(c.Header);
    EXPECT_EQ(c.Table, "People");
    EXPECT_EQ(c.Columns, (std::vector<std::int32_t>{1, 2, 5}));
    EXPECT_EQ(c.FieldNames(), (std::vector<std::string>{"ID", "Unit Price", "Born"}));
    // Field lookups ignore letter case, so "unit price" finds "Unit Price"; a field whose null-if
    // text is empty has no NullIfs entry at all.
    EXPECT_EQ(c.FieldTypes().Value("unit price"), "5");
    EXPECT_EQ(c.NullIfs().Value("Unit Price"), "n/a");
    EXPECT_EQ(c.NullIfs().Value("ID"), "NULL");
    EXPECT_FALSE(c.NullIfs().Contains("Born"));
    // The date format survives the load and the next save.
    EXPECT_EQ(c.Fields[2].DateFormat, "yyyy-mm-dd");
    EXPECT_TRUE(c.LoadPart);
    EXPECT_EQ(c.LoadRows, 100);
    EXPECT_EQ(c.SkipRows, 2);
    EXPECT_EQ(c.LoadType, TLoadType::Update);
    EXPECT_EQ(c.UpdateKey, "ID");
}

TEST_F(ExcelLoadConfigTest, ExistingFileIsUpdatedInPlace) {
    // A hand-written file with a comment, other sections before and after, an upper-case section
    // name and an unknown key; saving twice must rewrite only the known keys in place, never add a
    // second set.
    WriteBytes(
        "; made by hand\r\n[Other]\r\nx=1\r\n\r\n[LOAD]\r\nExtra = kept\r\nsheet=Old\r\n\r\n"
        "[Last]\r\ny=2\r\n");
    TExcelLoadConfig c = People();
    c.SaveToFile(file);
    c.LoadType = TLoadType::Append;
    c.UpdateKey = "";
    c.SaveToFile(file);
    const std::string bytes = ReadBytes();
    // Everything before the first written key stays as it was, including the spacing in "Extra =
    // kept"; the old "sheet=Old" line is replaced, as the check on back.Sheet confirms.
    EXPECT_EQ(bytes.substr(0, bytes.find("Sheet=")),
              "; made by hand\r\n[Other]\r\nx=1\r\n\r\n[LOAD]\r\nExtra = kept\r\n");
    // The blank line and the [Last] section after the keys must survive both saves.
    EXPECT_NE(bytes.find("LoadType=0\r\nUpdateKey=\r\n\r\n[Last]\r\ny=2\r\n"), std::string::npos)
        << bytes;
    const TExcelLoadConfig back = Load();
    EXPECT_EQ(back.LoadType, TLoadType::Append);
    EXPECT_EQ(back.UpdateKey, "");
    EXPECT_EQ(back.Sheet, "Sheet1");
}

TEST_F(ExcelLoadConfigTest, ReadingRules) {
    struct {
        const char* body;
        bool header;
        std::int32_t loadRows;
        TLoadType loadType;
    } cases[] = {
        {"Header=5\r\nLoadRows=$10\r\nLoadType=3\r\n", true, 16, TLoadType::Update},
        {"Header=0x0\r\nLoadType=7\r\n", false, 0, TLoadType::Update},
        {"  header  =  1 \r\nLOADROWS=0x1F\r\nloadtype=-1\r\n", true, 31, TLoadType::Update},
        {"Header=-1\r\nLoadRows=12abc\r\nLoadType=1\r\n", true, 0, TLoadType::Replace},
        {"Header=0\r\nLoadRows=-3\r\nLoadType=0\r\n", false, -3, TLoadType::Append},
        {"LoadType=\r\n", false, 0, TLoadType::Append},
    };
    for (const auto& c : cases) {
        WriteBytes(std::string("[load]\r\n") + c.body);
        const TExcelLoadConfig config = Load();
        EXPECT_EQ(config.Header, c.header) << c.body;
        EXPECT_EQ(config.LoadRows, c.loadRows) << c.body;
        EXPECT_EQ(config.LoadType, c.loadType) << c.body;
    }
    // Without a file, loading throws nothing and every setting keeps its default.
    fs::remove(file);
    const TExcelLoadConfig missing = Load();
    EXPECT_EQ(missing.LoadType, TLoadType::Append);
    EXPECT_TRUE(missing.Columns.empty());
    EXPECT_TRUE(missing.Fields.empty());
    EXPECT_EQ(missing.DataFile, "");
}

TEST_F(ExcelLoadConfigTest, FieldsGrammar) {
    // Entries split at '|' and parts at '*'; a missing null-if reads as empty, a part after the
    // fourth ("extra") is ignored, " c d " reads as "c d " and the final "x " reads as "x".
    WriteBytes("[Load]\r\nFields=a*130*|b*3*dd.mm.yyyy*NULL*extra| c d *7**x \r\n");
    const TExcelLoadConfig c = Load();
    EXPECT_EQ(c.FieldNames(), (std::vector<std::string>{"a", "b", "c d "}));
    EXPECT_EQ(c.Fields[0].Type, "130");
    EXPECT_EQ(c.Fields[0].NullIf, "");
    EXPECT_EQ(c.Fields[0].DateFormat, "");
    EXPECT_EQ(c.Fields[1].DateFormat, "dd.mm.yyyy");
    EXPECT_EQ(c.Fields[1].NullIf, "NULL");
    EXPECT_EQ(c.Fields[2].NullIf, "x");

    // An empty entry after '|', an entry that is only a name, and a value with no '*' are each
    // refused.
    for (const char* bad : {"a*3*|", "a*3**x|b", "ab"}) {
        WriteBytes(std::string("[Load]\r\nFields=") + bad + "\r\n");
        TExcelLoadConfig config;
        try {
            config.LoadFromFile(file);
            ADD_FAILURE() << bad;
        } catch (const TException& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

// A Fields value of over 100000 bytes must load back whole, with no entry lost or cut.
TEST_F(ExcelLoadConfigTest, LongFieldsValueReadsBackWhole) {
    TExcelLoadConfig c;
    std::string expected;
    // expected only measures how long the saved value grows: each entry adds name*130**, joined by
    // '|'.
    for (int i = 0; expected.size() < 100000; ++i) {
        const std::string name = "Field number " + std::to_string(i);
        c.Fields.push_back({name, "130", "", ""});
        expected += (expected.empty() ? "" : "|") + name + "*130**";
    }
    ASSERT_GE(expected.size(), 100000u);
    c.SaveToFile(file);
    const TExcelLoadConfig back = Load();
    EXPECT_EQ(back.FieldNames(), c.FieldNames());
    EXPECT_EQ(back.Fields.back().Type, "130");
}

TEST_F(ExcelLoadConfigTest, WindowsAnsiFileReads) {
    ::setenv("TAVRIO_CODEPAGE", "1252", 1);
    WriteBytes(
        "[Load]\r\nDataFile=C:\\Daten\\K\xE4ufer \x80.xls\r\nTable=K\xFC"
        "chen\r\n"
        "Fields=Gr\xF6\xDF"
        "e*3**\r\n");
    const TExcelLoadConfig c = Load();
    ::unsetenv("TAVRIO_CODEPAGE");
    EXPECT_EQ(c.DataFile, "C:\\Daten\\K\u00e4ufer \u20ac.xls");
    EXPECT_EQ(c.Table, "K\u00fcchen");
    EXPECT_EQ(c.FieldNames(), (std::vector<std::string>{"Gr\u00f6\u00dfe"}));
}

// The example sessions, two folders above TAVRIO_TEST_DATA, must come back byte for byte after a
// load and a save, except for the UpdateKey line added at the end.
TEST_F(ExcelLoadConfigTest, ShippedSessionsWriteBackUnchanged) {
    for (const char* name : {"demo.xlf", "demo-xlsx.xlf"}) {
        std::ifstream in(fs::path(TAVRIO_TEST_DATA) / ".." / ".." / "examples" / name,
                         std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        ASSERT_FALSE(original.empty()) << name;
        WriteBytes(original);
        const TExcelLoadConfig session = Load();
        // Removing the copy makes the save write a new file instead of updating the copied one in
        // place.
        fs::remove(file);
        session.SaveToFile(file);
        // Today's writer adds the update key line; every other byte is the same.
        EXPECT_EQ(ReadBytes(), original + "UpdateKey=\r\n") << name;
    }
}

// The load option is written only when chosen, and read in any letter case.
TEST_F(ExcelLoadConfigTest, LoadOption) {
    TExcelLoadConfig c = People();
    c.SaveToFile(file);
    EXPECT_EQ(ReadBytes().find("LoadOption"), std::string::npos);
    EXPECT_FALSE(Load().LoadOption);
    c.LoadOption = TLoadOption::Insert;
    c.SaveToFile(file);
    EXPECT_EQ(Load().LoadOption, TLoadOption::Insert);
    WriteBytes("[Load]\r\nLoadOption=copy\r\n");
    EXPECT_EQ(Load().LoadOption, TLoadOption::Copy);
}

// Each body holds a value a run could not use, and Load must throw "The session file <path> can
// not run: " followed by the case's text. SkipRows -1 is refused although LoadRows -3 loads, "ten"
// is refused only under LoadRowsType=Part, column numbers start at 1, and duplicate field names
// are matched in any letter case, with entries counted from 1.
TEST_F(ExcelLoadConfigTest, ValuesNoRunCanUseAreRefused) {
    struct {
        const char* body;
        const char* says;
    } cases[] = {
        {"LoadType=first\r\n", "its LoadType value \"first\" is not a load type number"},
        {"SkipRows=-1\r\n", "its SkipRows value \"-1\" is not a number of rows"},
        {"LoadRowsType=Part\r\nLoadRows=ten\r\n", "its LoadRows value \"ten\" is not"},
        {"LoadRowsType=Some\r\n", "its LoadRowsType value \"Some\" is not \"All\" or \"Part\"."},
        {"Columns=1|B\r\n", "its Columns value \"B\" is not a column number"},
        {"Columns=0\r\n", "its Columns value \"0\" is not a column number"},
        {"LoadOption=Bulk\r\n", "its LoadOption value \"Bulk\" is not \"Copy\" or \"Insert\""},
        // A word is no header flag: "true" would otherwise read as no header row.
        {"Header=true\r\n", "its Header value \"true\" is not an integer"},
        {"Header=-1x\r\n", "its Header value \"-1x\" is not an integer"},
        // The second entry of a field would take the first one's cells, or the other way round.
        {"Fields=ID*3**|Name*130**|id*3**\r\n",
         "its Fields value names the field \"id\" twice (entries 1 and 3)."},
        {"Fields=ID*3**|Name*999**\r\n",
         "its Fields value gives the field \"Name\" the type code \"999\", which is no known "
         "type."},
        {"Fields=ID*-3**\r\n", "the type code \"-3\""},
    };
    for (const auto& c : cases) {
        WriteBytes(std::string("[Load]\r\n") + c.body);
        try {
            Load();
            ADD_FAILURE() << c.body;
        } catch (const TException& e) {
            EXPECT_NE(std::string(e.what()).find("The session file " + file + " can not run: "),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// The parent folder does not exist, and the message must be exactly "Unable to write to " followed
// by the path.
TEST_F(ExcelLoadConfigTest, UnwritableFile) {
    const std::string name = (dir / "no such folder" / "s.xlf").string();
    try {
        People().SaveToFile(name);
        FAIL() << "no error";
    } catch (const TException& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + name);
    }
}

}  // namespace
}  // namespace tavrio
