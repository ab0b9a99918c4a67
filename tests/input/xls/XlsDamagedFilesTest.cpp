// Inputs that once broke the reader (found by the fuzz target): each must read or fail with a
// message, and every cell of what it reads must answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "input/ExcelReader.h"
#include "input/xls/NativeExcelObject.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> DamagedFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(TAVRIO_TEST_DATA) / "xls" / "fuzz")) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(XlsDamagedFiles, ReadOrFailWithAMessage) {
    const std::vector<fs::path> files = DamagedFiles();
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        TNativeExcelObject backend(TRegionalSettings::EnUS());
        try {
            backend.Open(file.string());
        } catch (const TException& e) {
            EXPECT_GT(std::string(e.what()).size(), 0u);
            continue;
        }
        ASSERT_FALSE(backend.SheetNames.empty());
        for (std::size_t s = 0; s < backend.SheetNames.size(); ++s) {
            backend.SelectSheet(static_cast<std::int32_t>(s));
            EXPECT_GE(backend.RowCount, 1);
            EXPECT_LE(backend.RowCount, 65536);
            const auto columns = static_cast<std::int32_t>(backend.ColumnNames.size());
            EXPECT_LE(columns, 256);
            for (std::int32_t r = 1; r <= std::min(backend.RowCount, 2000); ++r) {
                for (std::int32_t c = 1; c <= std::min(columns, 300); ++c) {
                    backend.GetCellDisplayText(r, c);
                }
            }
        }
    }
}

// Files whose read once invented rows or columns, or lost a whole sheet: each now fails, and
// the message names the file and the record.
TEST(XlsDamagedFiles, CellsBeyondTheLimitsAndLostWorksheetsFail) {
    for (const char* name : {"rk-row-and-column-ffff.xls", "mulrk-past-column-256.xls",
                             "worksheet-bof-type-damaged.xls"}) {
        const fs::path file = fs::path(TAVRIO_TEST_DATA) / "xls" / "fuzz" / name;
        TExcelReader reader;
        reader.SetFileName(file.string());
        try {
            reader.Open();
            ADD_FAILURE() << name << " read as " << reader.GetSheetCount() << " sheet(s)";
        } catch (const TException& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Error on reading record # "), std::string::npos)
                << e.what();
        }
    }
}

// examples/demo.xls with one byte of a record length changed (the globals' WINDOWPROTECT
// record at file offset 2B4h claims 96 bytes instead of 2): the records after it are read out of
// step until one claims more bytes than the stream holds. Before, the read ended there and
// listed one empty stand-in sheet.
TEST(XlsDamagedFiles, ALengthFieldOutOfStepWithItsRecordFails) {
    std::ifstream in(fs::path(TAVRIO_TEST_DATA) / ".." / ".." / "examples" / "demo.xls",
                     std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 0x2B4u);
    {
        TNativeExcelObject intact(TRegionalSettings::EnUS());
        intact.OpenBytes(bytes, "demo.xls");
        ASSERT_EQ(intact.SheetNames.size(), 2u);
    }
    ASSERT_EQ(bytes[0x2B4], 0x02);
    bytes[0x2B4] = 0x60;
    TNativeExcelObject backend(TRegionalSettings::EnUS());
    try {
        backend.OpenBytes(bytes, "demo.xls");
        FAIL() << "read as " << backend.SheetNames.size() << " sheet(s)";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("runs past the end of the workbook stream"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace tavrio
