/*
 * Tests TIniFile's lookups and writes, and how TMyIniFile and TIniFile cut long values, against
 * real files in the temporary directory. SetUp picks a fresh path for each test. The tests then
 * write raw bytes or call TIniFile, and read values or the whole file back. TearDown deletes the
 * file.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Exception.h"

namespace tavrio {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
protected:
    // The path holds the process id and the running test's name, so tests and concurrent runs
    // don't share a file. Removing it first stops a leftover file from seeding the test.
    void SetUp() override {
        file = (fs::temp_directory_path() /
                ("tavrio-ini-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                   .string();
        fs::remove(file);
    }
    void TearDown() override { fs::remove(file); }
    void WriteBytes(const std::string& bytes) const {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string ReadBytes() const {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string file;
};

// Sections and keys match regardless of case and surrounding blanks, and values are trimmed but
// keep their quotes. A key above every section belongs to none, and the first [Load] section wins:
// its non-numeric "key" makes ReadInteger return 5.
TEST_F(IniFileTest, LookUpIgnoresCaseAndBlanksButNotQuotes) {
    WriteBytes(
        "top=0\n[A]\r\nk=1\r\n[ load ]\r\n  Key \t=  two words  \r\nq=\"quoted\"\r"
        "empty=\r\nnoequals\r\n[Load]\r\nkey=second section\r\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("LOAD", "KEY", "d"), "two words");
    EXPECT_EQ(ini.ReadString("Load", "q", "d"), "\"quoted\"");
    EXPECT_EQ(ini.ReadString("Load", "empty", "d"), "");
    EXPECT_EQ(ini.ReadString("Load", "missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("Load", "k", "d"), "d");
    EXPECT_EQ(ini.ReadString("A", "top", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("A", "k", 5), 1);
    EXPECT_EQ(ini.ReadInteger("Load", "key", 5), 5);
    EXPECT_EQ(TIniFile(file + ".none").ReadString("A", "k", "d"), "d");
}

TEST_F(IniFileTest, LongValuesAreCutAtTheReadersLimit) {
    const std::string value(TMyIniFile::kMaxValueLength + 10, 'v');
    TIniFile writer(file);
    writer.WriteString("S", "long", value);
    writer.WriteString("S", "after", "x");
    EXPECT_EQ(TMyIniFile(file).ReadString("S", "long", ""),
              value.substr(0, TMyIniFile::kMaxValueLength));
    // The cut keeps the following line intact, so "after" still reads back whole.
    EXPECT_EQ(TIniFile(file).ReadString("S", "long", "").size(), 2047u);
    EXPECT_EQ(TMyIniFile(file).ReadString("S", "after", ""), "x");
    // Characters, not bytes: a cut never splits one.
    writer.WriteString("S", "wide", std::string(2047, 'a') + "\u00e9\u00e9");
    EXPECT_EQ(TIniFile(file).ReadString("S", "wide", ""), std::string(2047, 'a'));
}

// Writing "A" under "load" replaces the "a" line in place with the new key spelling, while the
// header keeps "[Load]". New keys go to the end of their section, before the next header.
TEST_F(IniFileTest, WritesUpdateInPlace) {
    TIniFile ini(file);
    ini.WriteString("Load", "b", "1");
    ini.WriteString("Load", "a", "2");
    ini.WriteString("Other", "c", "3");
    ini.WriteString("load", "A", "4");
    ini.WriteString("Load", "d", "5");
    ini.WriteInteger("Load", "n", -1);
    EXPECT_EQ(ReadBytes(), "[Load]\r\nb=1\r\nA=4\r\nd=5\r\nn=-1\r\n[Other]\r\nc=3\r\n");
}

TEST_F(IniFileTest, UnwritableFile) {
    TIniFile ini("/nonexistent-folder/x.ini");
    try {
        ini.WriteString("S", "k", "v");
        FAIL() << "no error";
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "Unable to write to /nonexistent-folder/x.ini");
    }
}

}  // namespace
}  // namespace tavrio
