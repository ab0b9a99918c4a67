/*
 * Drives TDataLoader over fake workbooks and checks what it writes, counts, reports and logs. TRun
 * wires a TExcelReader on a fake backend to the loader, with a recording writer, progress monitor,
 * in-memory log view, fake clock and message pump. Each test only chooses sheets, header,
 * SkipRows, LoadRows and columns, calls Run and inspects the recorders. The tests cover row bounds
 * over one or all sheets, per-row failures, check summaries, stopping, open and close errors, the
 * log file, and the duration helpers.
 */
#include "engine/DataLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "engine/Duration.h"
#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/HeadlessServices.h"
#include "platform/LogLine.h"
#include "support/FakeExcelObject.h"
#include "support/RunFakes.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;

// One run over fake sheets with a recording target and monitor; the clock moves 1 s per reading.
struct TRun {
    // The reader is opened on the fake backend and its first sheet selected before the loader gets
    // it. Columns are given as 1-based column numbers in text.
    TRun(std::vector<TFakeSheet> sheets, bool allSheets, bool header, std::int32_t skip,
         std::int32_t load, std::vector<std::string> columns = {"1"}) {
        // The factory ignores the file name and copies the sheets into each backend it makes.
        reader.SetBackendFactory(
            [sheets](const std::string&) { return std::make_unique<TFakeExcelObject>(sheets); });
        reader.SetFileName("book.xls");
        reader.Open();
        reader.SetAllSheets(allSheets);
        reader.SelectSheet(0);
        reader.SetHeader(header);
        loader.SetSkipRows(skip);
        loader.SetLoadRows(load);
        loader.SetColumns(columns);
        loader.SetReader(&reader);
        loader.SetWriter(&writer);
        loader.SetMonitor(&monitor);
        loader.SetMemo(&memo);
        loader.SetClock(&clock);
        loader.SetMessagePump(&pump);
    }
    // Reaches the fake backend behind the reader so a test can make cells fail; the cast holds
    // because the factory above creates only TFakeExcelObject.
    TFakeExcelObject& Backend() { return static_cast<TFakeExcelObject&>(*reader.GetBackend()); }
    // The first cell of every row written.
    std::vector<std::string> FirstCells() const {
        std::vector<std::string> cells;
        for (const auto& row : writer.Rows) {
            cells.push_back(row.empty() ? "" : row[0]);
        }
        return cells;
    }
    // The position part of each progress report, in order; the text part is checked separately.
    std::vector<std::int32_t> Positions() const {
        std::vector<std::int32_t> positions;
        for (const auto& [position, text] : monitor.Progress) {
            positions.push_back(position);
        }
        return positions;
    }
    // The summary line written after the rows is the last progress report.
    const std::string& FinalLine() const { return monitor.Progress.back().second; }

    TExcelReader reader;
    TDataLoader loader;
    TRecordingWriter writer;
    TRecordingMonitor monitor;
    TMemoryLogView memo;
    TFakeClock clock{1000};
    TCallbackPump pump;
};

// Expected first cells of rows from..to, in the fake sheet's "<sheet>r<row>c1" form.
std::vector<std::string> Cells(const std::string& sheet, int from, int to) {
    std::vector<std::string> cells;
    for (int r = from; r <= to; ++r) {
        cells.push_back(sheet + "r" + std::to_string(r) + "c1");
    }
    return cells;
}

// An inclusive run of integers, used for expected progress positions.
std::vector<std::int32_t> Range(int from, int to) {
    std::vector<std::int32_t> out;
    for (int i = from; i <= to; ++i) {
        out.push_back(i);
    }
    return out;
}

TEST(DataLoaderTest, OneSheetWithHeader) {
    // Eleven rows with a header leave ten data rows, and columns "2","1" write each row's second
    // cell first.
    TRun run({MakeSheet("S", 11, 2)}, false, true, 0, 0, {"2", "1"});
    run.loader.Run();
    EXPECT_EQ(run.monitor.Max, 10);
    ASSERT_EQ(run.writer.Rows.size(), 10u);
    EXPECT_EQ(run.writer.Rows.front(), (std::vector<std::string>{"Sr2c2", "Sr2c1"}));
    EXPECT_EQ(run.writer.Rows.back(), (std::vector<std::string>{"Sr11c2", "Sr11c1"}));
    // Ten row lines, then the final line.
    ASSERT_EQ(run.monitor.Progress.size(), 11u);
    // One report per written row, with positions 1 to 10, then the summary at position 10.
    std::vector<std::int32_t> expected = Range(1, 10);
    expected.push_back(10);
    EXPECT_EQ(run.Positions(), expected);
    // Each row line reads the clock once. Row 1 at 1 s, with nine rows left at 1 s each, shows 9 s
    // remaining, and row 10 leaves nothing.
    EXPECT_EQ(run.monitor.Progress[0].second,
              "1 records / 10 records    Elapsed: 00:00:01    Remaining: 00:00:09");
    EXPECT_EQ(run.monitor.Progress[9].second,
              "10 records / 10 records    Elapsed: 00:00:10    Remaining: 00:00:00");
    // The summary reads the clock once more, so it shows 11 s for ten rows.
    EXPECT_EQ(run.FinalLine(), "10 records    Elapsed: 00:00:11");
    EXPECT_EQ(run.writer.Opened, 1);
    EXPECT_EQ(run.writer.Closed, 1);
    // The pump runs once per row, so a stop request can take effect between rows.
    EXPECT_EQ(run.pump.Calls, 10);
    EXPECT_TRUE(run.memo.Lines().empty());
    // After the run, LoadRows reads 11, the sheet's last row, not the 0 that was set. A later run
    // must set it again, as the stop test does.
    EXPECT_EQ(run.loader.GetLoadRows(), 11);
    EXPECT_FALSE(run.loader.IsStopped());
}

TEST(DataLoaderTest, CountsAndBoundsWithSkipAndLoadRows) {
    struct {
        const char* name;
        bool header;
        std::int32_t skip, load;
        int firstRow, lastRow;
        std::int32_t total, final;
    } cases[] = {
        {"skip 3", false, 3, 0, 4, 10, 7, 7},
        {"load 5", false, 0, 5, 1, 5, 5, 5},
        {"load more than there are", false, 0, 50, 1, 10, 10, 10},
        {"skip 2 load 3", false, 2, 3, 3, 5, 3, 3},
        // LoadRows counts data rows, and so does the total.
        {"header, load 4", true, 0, 4, 2, 5, 4, 4},
        {"header, load all", true, 0, 0, 2, 10, 9, 9},
        // The header row lies among the skipped rows: it is not discounted a second time,
        // so exactly LoadRows rows are written and counted.
        {"header, skip 1 load 5", true, 1, 5, 2, 6, 5, 5},
        {"header, skip 3", true, 3, 0, 4, 10, 7, 7},
    };
    for (const auto& c : cases) {
        // Each case uses ten single-column rows. It checks the first cells written, the monitor's
        // total, the final position and the count at the start of the summary.
        TRun run({MakeSheet("S", 10, 1)}, false, c.header, c.skip, c.load);
        run.loader.Run();
        EXPECT_EQ(run.FirstCells(), Cells("S", c.firstRow, c.lastRow)) << c.name;
        EXPECT_EQ(run.monitor.Max, c.total) << c.name;
        EXPECT_EQ(run.monitor.Progress.back().first, c.final) << c.name;
        EXPECT_EQ(run.FinalLine().substr(0, run.FinalLine().find(' ')), std::to_string(c.final))
            << c.name;
    }
    // The loop ends when the cursor reaches the row after the last one to load.
    TRun run({MakeSheet("S", 10, 1)}, false, false, 0, 5);
    run.loader.Run();
    EXPECT_EQ(run.reader.CurrentRow(), 6);
}

TEST(DataLoaderTest, AllSheets) {
    // With header: rows 2-3 of A and 2-4 of B; without, skipping 2: A's row 3 and all of B.
    TRun withHeader({MakeSheet("A", 3, 1), MakeSheet("B", 4, 1)}, true, true, 0, 0);
    withHeader.loader.Run();
    std::vector<std::string> expected = Cells("A", 2, 3);
    for (const std::string& cell : Cells("B", 2, 4)) {
        expected.push_back(cell);
    }
    EXPECT_EQ(withHeader.FirstCells(), expected);
    // The total adds both sheets' data rows: 2 from A plus 3 from B.
    EXPECT_EQ(withHeader.monitor.Max, 5);
    std::vector<std::int32_t> positions = Range(1, 5);
    positions.push_back(5);
    EXPECT_EQ(withHeader.Positions(), positions);
    // Five rows read the clock five times and the summary once more, hence 6 s.
    EXPECT_EQ(withHeader.FinalLine(), "5 records    Elapsed: 00:00:06");

    TRun skipping({MakeSheet("A", 3, 1), MakeSheet("B", 4, 1)}, true, false, 2, 0);
    skipping.loader.Run();
    expected = Cells("A", 3, 3);
    for (const std::string& cell : Cells("B", 1, 4)) {
        expected.push_back(cell);
    }
    EXPECT_EQ(skipping.FirstCells(), expected);
    // One row of A plus four of B gives the total of 5.
    EXPECT_EQ(skipping.monitor.Max, 5);
    EXPECT_EQ(skipping.monitor.Progress.back().first, 5);
}

TEST(DataLoaderTest, HeaderOnlyAndEmptySheets) {
    // A sheet with only its header row has no data rows; the run still completes and closes the
    // writer.
    TRun headerOnly({MakeSheet("S", 1, 1)}, false, true, 0, 0);
    headerOnly.loader.Run();
    EXPECT_TRUE(headerOnly.writer.Rows.empty());
    EXPECT_EQ(headerOnly.monitor.Max, 0);
    // Nothing was written, and the count says so.
    EXPECT_EQ(headerOnly.FinalLine(), "0 records    Elapsed: 00:00:01");
    EXPECT_EQ(headerOnly.loader.GetRowsDone(), 0);
    EXPECT_EQ(headerOnly.writer.Closed, 1);

    // A sheet with no rows at all makes Run throw after the writer was opened, and the writer is
    // left unclosed.
    TRun empty({MakeSheet("S", 0, 0)}, false, false, 0, 0);
    try {
        empty.loader.Run();
        FAIL() << "no error";
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "Index out range.");
    }
    EXPECT_EQ(empty.writer.Opened, 1);
    EXPECT_EQ(empty.writer.Closed, 0);
}

TEST(DataLoaderTest, OutlandishSkipAndLoadRowsFailOrAreBounded) {
    // Negative skips, INT32_MAX and a skip of all 10 rows each throw before any row is written.
    for (std::int32_t skip : {-1, INT32_MIN, INT32_MAX, 10}) {
        TRun run({MakeSheet("S", 10, 1)}, false, false, skip, 0);
        EXPECT_THROW(run.loader.Run(), TException) << skip;
        EXPECT_TRUE(run.writer.Rows.empty());
    }
    // A LoadRows beyond the sheet is bounded by the nine data rows, and INT32_MIN still writes
    // exactly one row.
    TRun most({MakeSheet("S", 10, 1)}, false, true, 0, INT32_MAX);
    most.loader.Run();
    EXPECT_EQ(most.writer.Rows.size(), 9u);
    TRun least({MakeSheet("S", 10, 1)}, false, true, 0, INT32_MIN);
    least.loader.Run();
    EXPECT_EQ(least.writer.Rows.size(), 1u);
}

TEST(DataLoaderTest, FailingRowsAreCountedAndLogged) {
    TRun run({MakeSheet("S", 10, 1)}, false, false, 0, 0);
    // The writer records these writes but reports them as failed.
    run.writer.FailingWrites = {3, 7};
    run.loader.Run();
    EXPECT_EQ(run.writer.Rows.size(), 10u);
    // Eight of ten rows count; the summary adds how many failed and points to the log.
    EXPECT_EQ(run.FinalLine(),
              "8 records    Elapsed: 00:00:11.  2 rows can not load, please see log.");
    EXPECT_EQ(run.monitor.Progress.back().first, 8);
    // Each failure logs its row number, the writer's reason and a blank separator line.
    EXPECT_EQ(run.memo.Lines(),
              (std::vector<std::string>{"Row: 3", "row refused", "", "Row: 7", "row refused", ""}));
    // Rows after a failure count one lower.
    EXPECT_EQ(run.monitor.Progress[3].first, 3);
}

TEST(DataLoaderTest, TheCountsAreTheRowsWrittenEvenWhenNoneWas) {
    // Every row fails: no row was written, during the run or at its end.
    TRun all({MakeSheet("S", 4, 1)}, false, false, 0, 0);
    // With every write failing, each progress position stays 0, the summary's included.
    all.writer.FailingWrites = {1, 2, 3, 4};
    all.loader.Run();
    EXPECT_EQ(all.FinalLine(),
              "0 records    Elapsed: 00:00:05.  4 rows can not load, please see log.");
    EXPECT_EQ(all.Positions(), (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(all.loader.GetRowsDone(), 0);
    // A check where every row would fail counts none as written.
    TRun check({MakeSheet("S", 3, 1)}, false, false, 0, 0);
    // In check mode the summary starts with "Check: " and still counts only rows that would be
    // written.
    check.loader.SetCheck(true);
    check.writer.FailingWrites = {1, 2, 3};
    check.loader.Run();
    EXPECT_EQ(check.FinalLine().substr(0, 17), "Check: 0 records ") << check.FinalLine();
    // With a header: the one data row fails.
    TRun one({MakeSheet("S", 2, 1)}, false, true, 0, 0);
    // FailingWrites 1 fails the only data row, sheet row 2, so the writer numbers the writes it
    // receives rather than sheet rows.
    one.writer.FailingWrites = {1};
    one.loader.Run();
    EXPECT_EQ(one.FinalLine().substr(0, 10), "0 records ");
}

// A check's summary counts the rows of one reason in one line, whatever value or key each
// row had: taken keys of the file database (one field or several) and of the server alike.
TEST(DataLoaderTest, ACheckSummaryGroupsTheReasonsOfTakenKeys) {
    // Nine rows run in check mode, and eight fail. Rows 1-3 fail on a one-field primary key, rows
    // 4-5 on a two-field unique index, and rows 6-8 with a server message.
    TRun run({MakeSheet("S", 9, 1)}, false, false, 0, 0);
    run.loader.SetCheck(true);
    run.writer.FailingWrites = {1, 2, 3, 4, 5, 6, 7, 8};
    // The reasons differ from row to row only in their values. The first kind also carries a
    // statement before a blank line, which the summary drops.
    run.writer.FailureText = [](std::size_t row) {
        const std::string n = std::to_string(row);
        if (row <= 3) {
            return "insert into [T]\r\n\r\nThe table \"T\" already has a row with the value \"" +
                   n + "\" in the field \"ID\": the primary key allows no duplicates.";
        }
        if (row <= 5) {
            return "The table \"T\" already has a row with the values \"" + n + "\", \"x" + n +
                   "\" in the fields \"A\", \"B\": a unique index allows no duplicates.";
        }
        return "duplicate key value violates unique constraint \"t_pkey\" Key (id, name)=(" + n +
               ", a)b) already exists.";
    };
    run.loader.Run();
    const std::vector<std::string> lines = run.memo.Lines();
    const auto summary = std::find(lines.begin(), lines.end(),
                                   "Check: 1 row would be written and 8 would fail; nothing was "
                                   "written.");
    ASSERT_NE(summary, lines.end());
    // The summary lists each reason once, with its count and its values replaced by an ellipsis;
    // the two groups of three come before the group of two.
    EXPECT_EQ(std::vector<std::string>(summary + 1, lines.end()),
              (std::vector<std::string>{
                  "  3 x The table \"T\" already has a row with the value \"…\" in the field "
                  "\"ID\": the primary key allows no duplicates.",
                  "  3 x duplicate key value violates unique constraint \"t_pkey\" Key (id, "
                  "name)=(…) already exists.",
                  "  2 x The table \"T\" already has a row with the values \"…\" in the fields "
                  "\"A\", \"B\": a unique index allows no duplicates."}));
}

TEST(DataLoaderTest, ReadAndSetValueErrorsAreLoggedAndTheRowStillWritten) {
    TRun run({MakeSheet("S", 4, 2)}, false, false, 0, 0, {"1", "2"});
    // The first sheet's cell 2,2 cannot be read, and the writer refuses field 0 on row 3.
    run.Backend().FailingCells.insert({0, 2, 2});
    run.writer.SetValueFails.insert({3, 0});
    run.loader.Run();
    ASSERT_EQ(run.writer.Rows.size(), 4u);
    // The cell that could not be read goes on as an empty text.
    EXPECT_EQ(run.writer.Rows[1], (std::vector<std::string>{"Sr2c1", ""}));
    EXPECT_EQ(run.writer.Rows[2], (std::vector<std::string>{"Sr3c1", "Sr3c2"}));
    // Each problem is logged in the row-number, message, blank-line form, yet neither one keeps
    // its row from being written or counted.
    EXPECT_EQ(run.memo.Lines(),
              (std::vector<std::string>{"Row: 2", "book.xls: Cannot read cell 2,2 of S", "",
                                        "Row: 3", "cannot take field 0", ""}));
    EXPECT_EQ(run.FinalLine(), "4 records    Elapsed: 00:00:05");
}

TEST(DataLoaderTest, OpenFailureReadsNoRows) {
    TRun run({MakeSheet("S", 4, 1)}, false, false, 0, 0);
    // This error text is what gets logged, verbatim, statement and line breaks included.
    run.writer.OpenError = "delete from [T]\r\n\r\nno such table";
    run.loader.Run();
    EXPECT_TRUE(run.writer.Rows.empty());
    EXPECT_EQ(run.writer.Closed, 0);
    // An open failure shows one notice, writes no progress and reads no rows, and the writer is
    // never closed.
    EXPECT_EQ(run.monitor.Notices, (std::vector<std::string>{"Error, please see log."}));
    EXPECT_EQ(run.memo.Lines(), (std::vector<std::string>{run.writer.OpenError}));
    EXPECT_TRUE(run.monitor.Progress.empty());
}

TEST(DataLoaderTest, StopTakesEffectBeforeTheNextRow) {
    TRun run({MakeSheet("S", 1000, 1)}, false, false, 0, 0);
    // The pump is called after each row, so a stop on the fifth call ends the run before row 6 is
    // read.
    run.pump.OnProcess = [&run](int calls) {
        if (calls == 5) {
            run.loader.Stop();
        }
    };
    run.loader.Run();
    EXPECT_EQ(run.writer.Rows.size(), 5u);
    EXPECT_EQ(run.writer.Closed, 1);
    EXPECT_EQ(run.FinalLine(), "5 records    Elapsed: 00:00:06");
    // The stop request is cleared when the run ends.
    EXPECT_FALSE(run.loader.IsStopped());
    // The next run is not stopped.
    run.writer.Rows.clear();
    // LoadRows is reset because the finished run left its own value there.
    run.loader.SetLoadRows(0);
    run.pump.OnProcess = nullptr;
    run.loader.Run();
    EXPECT_EQ(run.writer.Rows.size(), 1000u);
}

TEST(DataLoaderTest, CloseErrorAndBadColumns) {
    TRun run({MakeSheet("S", 2, 1)}, false, false, 0, 0);
    // A close error does not throw from Run; it is only logged.
    run.writer.CloseError = "disk full";
    run.loader.Run();
    EXPECT_EQ(run.memo.Lines(), (std::vector<std::string>{"disk full"}));

    // A column given as "x" is not a number, so Run throws.
    TRun bad({MakeSheet("S", 2, 1)}, false, false, 0, 0, {"1", "x"});
    EXPECT_THROW(bad.loader.Run(), TException);
}

TEST(DataLoaderTest, LogGoesToTheViewAndTheLogFile) {
    namespace fs = std::filesystem;
    // The process id keeps parallel test processes from sharing one log file.
    const fs::path file =
        fs::temp_directory_path() / ("tavrio-loader-" + std::to_string(::getpid()) + ".log");
    fs::remove(file);
    TRun run({MakeSheet("S", 2, 1)}, false, false, 0, 0);
    // Log writes to both the view and the file until SetLogToMemo(false) limits it to the file; an
    // empty message still produces a line.
    run.loader.SetLogFile(file.string());
    run.loader.Log("Start Load");
    run.loader.Log("");
    run.loader.SetLogToMemo(false);
    run.loader.Log("file only");
    EXPECT_EQ(run.memo.Lines(), (std::vector<std::string>{"Start Load", ""}));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");
    // Each file line is a 23-character bracketed timestamp, a space, the message and CRLF. The
    // other pattern pins the timestamp's shape as date, time and milliseconds.
    const std::regex whole(
        R"(\[[^\]]{23}\] Start Load\r\n\[[^\]]{23}\] \r\n\[[^\]]{23}\] file only\r\n)");
    EXPECT_TRUE(std::regex_match(text, whole)) << text;
    EXPECT_TRUE(std::regex_search(text, stamp));
    fs::remove(file);
}

// The log file cannot be written during the run (a full disk; here a folder takes its place):
// the run stops before the next row and ends with an error that says what the target kept.
TEST(DataLoaderTest, ALogThatCannotBeWrittenStopsTheRunAndSaysWhatWasKept) {
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("tavrio-loader-full-" + std::to_string(::getpid()) + ".log");
    // remove_all is used because an earlier run of this test may have left a directory at this
    // path.
    fs::remove_all(file);
    TRun run({MakeSheet("S", 10, 1)}, false, false, 0, 0);
    run.loader.SetLogFile(file.string());
    run.writer.FailingWrites = {5};
    // On the third pump call the log file becomes a directory. Nothing is logged until row 5
    // fails, so that failure's log write is the first to meet the directory.
    run.pump.OnProcess = [&file](int calls) {
        if (calls == 3) {
            fs::remove(file);
            fs::create_directory(file);
        }
    };
    try {
        run.loader.Run();
        ADD_FAILURE() << "the run ended as if its log held every line";
    } catch (const TException& e) {
        // The message names the row and sheet where the run stopped, the log error, how many rows
        // the target holds, and that nothing from that row on was kept.
        EXPECT_EQ(std::string(e.what()),
                  "The run stopped at row 6 of sheet \"S\": Cannot open log file \"" +
                      file.string() +
                      "\". Is a directory. 4 rows of this run are in the database; nothing from "
                      "row 6 of sheet \"S\" on was kept.");
    }
    // Row 5 failed and was logged to the view; no row after it was read.
    EXPECT_EQ(run.writer.Rows.size(), 5u);
    // The loader is left faulted with four rows done, and its stop flag is cleared as after any
    // run.
    EXPECT_TRUE(run.loader.GetFaulted());
    EXPECT_EQ(run.loader.GetRowsDone(), 4);
    EXPECT_FALSE(run.loader.IsStopped());
    fs::remove_all(file);
    // Outside a run the failure reaches the caller as it is.
    fs::create_directory(file);
    // Log called outside Run throws TLogFileError itself rather than the run's summary error.
    EXPECT_THROW(run.loader.Log("Start Load"), TLogFileError);
    fs::remove_all(file);
}

TEST(DurationTest, FormatDurationAndEstimateRemaining) {
    struct {
        std::int64_t ms;
        const char* text;
    } durations[] = {
        {0, "00:00:00"},     {2500, "00:00:02"},    {3500, "00:00:04"},       {59600, "00:00:60"},
        {59499, "00:00:59"}, {3723400, "01:02:03"}, {360000000, "100:00:00"}, {-5, "00:00:00"},
    };
    // Durations round half to even to whole seconds (2.5 s to 2, 3.5 s to 4). 59.6 s becomes
    // "00:00:60" without carrying into minutes, hours are not capped at 24 or 99, and negative
    // inputs show as zero.
    for (const auto& d : durations) {
        EXPECT_EQ(FormatDuration(d.ms), d.text) << d.ms;
    }
    // 1000 ms for 1 of 10 rows gives 9000 ms for the other nine; 3 of 10 rows gives 2333 ms for
    // the remaining seven.
    EXPECT_EQ(EstimateRemaining(1000, 1, 10), 9000);
    EXPECT_EQ(EstimateRemaining(1000, 3, 10), 2333);
    // More rows done than the total, or a total of zero, estimates nothing left.
    EXPECT_EQ(EstimateRemaining(5, 2, 1), 0);
    EXPECT_EQ(EstimateRemaining(1000, 1, 0), 0);
    // Half to even: 1 / (2 / 5) = 2.5 rounds to 2.
    EXPECT_EQ(EstimateRemaining(1, 2, 5), 1);
}

}  // namespace
}  // namespace tavrio
