#include "platform/FileBytes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Exception.h"

namespace tavrio {
namespace {

namespace fs = std::filesystem;

class FileBytesTest : public ::testing::Test {
protected:
    FileBytesTest()
        : dir_(fs::temp_directory_path() / ("tavrio-FileBytesTest-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~FileBytesTest() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_;
};

TEST_F(FileBytesTest, HoldsTheWholeFileOrFailsNamingIt) {
    std::string content;
    for (int i = 0; i < 100000; ++i) {
        content += static_cast<char>(i * 7);
    }
    const TFileBytes file(Write("a.bin", content));
    EXPECT_EQ(std::string(file.Bytes().begin(), file.Bytes().end()), content);
    EXPECT_TRUE(file.Intact());
    EXPECT_TRUE(TFileBytes(Write("empty.bin", "")).Bytes().empty());
    // A pipe-like source that cannot be mapped is read whole.
    const TFileBytes zero("/dev/null");
    EXPECT_TRUE(zero.Bytes().empty());

    for (const fs::path& bad : {dir_ / "missing.xls", dir_}) {
        try {
            TFileBytes unreadable(bad.string());
            ADD_FAILURE() << bad;
        } catch (const TException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + bad.string() + "\". ", 0),
                      0u)
                << e.what();
        }
    }
}

// Another program cuts the file short while it is mapped: the lost pages read as zeros and the
// loss is reported, where a plain mapping would end the process.
TEST_F(FileBytesTest, AFileCutShortWhileMappedReadsAsZerosAndIsReported) {
    const std::string content(64 * 1024, 'x');
    const std::string path = Write("cut.bin", content);
    const TFileBytes file(path);
    ASSERT_EQ(file.Bytes().size(), content.size());
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    std::size_t nonZero = 0;
    for (const std::uint8_t byte : file.Bytes()) {
        nonZero += byte != 0 ? 1 : 0;
    }
    EXPECT_LE(nonZero, 4096u);
    EXPECT_FALSE(file.Intact());
    // A new mapping of the same place starts intact.
    EXPECT_TRUE(TFileBytes(Write("again.bin", content)).Intact());
}

}  // namespace
}  // namespace tavrio
