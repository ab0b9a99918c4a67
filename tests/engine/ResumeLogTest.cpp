// What a resumed run reads back from the log file of the runs before it.
#include "engine/ResumeLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/Exception.h"
#include "platform/LogLine.h"
#include "support/TestDatabase.h"

namespace tavrio {
namespace {

using testing::TTempDir;

const std::string kSource =
    "Source: \"/data/book.xls\", 20480 bytes, modified 2026-12-13 10:15:02.123456789 UTC; "
    "sheet \"All\"; table \"People\"";

class ResumeLogTest : public ::testing::Test {
protected:
    // Writes the texts as the program logs them, each time-stamped.
    void Write(const std::vector<std::string>& texts) {
        std::ofstream out(Log, std::ios::binary);
        for (const std::string& text : texts) {
            out << FormatLogLine(std::chrono::system_clock::now(), text);
        }
    }
    TTempDir Dir;
    const std::string Log = Dir.File("run.log");
};

// A run killed after two commits, resumed, and killed again: the point is the resumed run's last
// commit with what the table held then; the failures of both runs come along, a message of
// several lines whole; a check's row entries (no "Failed row") and other lines are no failures.
TEST_F(ResumeLogTest, FollowsTheRunsOfAResumedChain) {
    Write({"Start Load", SourceLineWithRows(kSource, 5),
           "Row: 3", "insert ...\r\n\r\nUNIQUE constraint failed\r\nsecond line", "",
           "Failed row: 3", CommittedLine(10, "S1", 14), "Row: 12", "a cell", "",
           CommittedLine(20, "S1", 24), "Start Load", SourceLineWithRows(kSource, 30),
           "Resumed after row 25 of sheet \"S1\": 25 rows an earlier run committed are passed over.",
           CommittedLine(25, "S1", 30), "Row: 40", "Key (ID)=(1) already exists", "",
           "Failed row: 40", CommittedLine(7, "S2", 41)});
    const TResumePoint point = ReadResumePoint(Log, kSource);
    EXPECT_FALSE(point.FromStart);
    EXPECT_EQ(point.Sheet, "S2");
    EXPECT_EQ(point.SheetRow, 7);
    EXPECT_EQ(point.TableRows, std::optional<std::int64_t>(41));
    ASSERT_EQ(point.Failed.size(), 2u);
    EXPECT_EQ(point.Failed[0].Row, 3);
    EXPECT_EQ(point.Failed[0].Reason, "UNIQUE constraint failed\nsecond line");
    EXPECT_EQ(point.Failed[1].Row, 40);
    EXPECT_EQ(point.Failed[1].Reason, "Key (ID)=(1) already exists");
}

// A run of its own ends the chain before it; killed before its first commit line, it resumes
// from the start with what the table held before it.
TEST_F(ResumeLogTest, ARunOfItsOwnStartsAfresh) {
    Write({SourceLineWithRows(kSource, 5), "Row: 3", "bad", "", "Failed row: 3",
           CommittedLine(10, "S1", 14), "End Load", "Start Load", SourceLineWithRows(kSource, 14),
           "Row: 2", "bad", "", "Failed row: 2"});
    const TResumePoint point = ReadResumePoint(Log, kSource);
    EXPECT_TRUE(point.FromStart);
    EXPECT_EQ(point.TableRows, std::optional<std::int64_t>(14));
    ASSERT_EQ(point.Failed.size(), 1u);
    EXPECT_EQ(point.Failed[0].Row, 2);
}

TEST_F(ResumeLogTest, RefusesALogOfAnotherRunOrNoRun) {
    const auto message = [this] {
        try {
            ReadResumePoint(Log, kSource);
        } catch (const TException& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message().find("Nothing to resume: the log file " + Log + " does not exist"),
              std::string::npos);
    Write({"Start Load", "Row: 3", "bad", "", "End Load"});
    EXPECT_NE(message().find("holds no run that can be resumed"), std::string::npos);
    // The workbook changed since (another size): both runs are shown.
    std::string changed = kSource;
    changed.replace(changed.find("20480"), 5, "20481");
    Write({SourceLineWithRows(kSource, 0), CommittedLine(10, "S1", 10), changed});
    EXPECT_NE(message().find("Cannot resume from the log file " + Log), std::string::npos);
    EXPECT_NE(message().find("20481 bytes"), std::string::npos) << message();
    // Lines no run writes: garbage, a damaged commit line, a line cut short.
    Write({SourceLineWithRows(kSource, 0), "Committed through row x of sheet", "Committed through",
           "Committed through row 5 of sheet \"S1", "[2026-12-13"});
    EXPECT_TRUE(ReadResumePoint(Log, kSource).FromStart);
}

}  // namespace
}  // namespace tavrio
