// The run loop over 1,000,000 rows x 10 columns from an in-memory back end: (a) into the script
// writer (UTF-8, a temporary file) and (b) into a target that discards the rows. The progress
// monitor is called every row and does nothing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/AccessSqlCreator.h"
#include "engine/DataLoader.h"
#include "engine/DataWriter.h"
#include "engine/ProgressMonitor.h"
#include "engine/SqlWriter.h"
#include "input/ExcelReader.h"
#include "platform/HeadlessServices.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// Each Run reads this many rows. SetItemsProcessed multiplies the iteration count by it, so the
// reported rate is rows per second.
constexpr std::int32_t kRows = 1000000;
constexpr std::int32_t kColumns = 10;
// Only this many distinct rows are built. Higher row numbers wrap back onto them through row %
// kPoolRows, so memory holds 4096 x 10 strings rather than a million rows.
constexpr std::int32_t kPoolRows = 4096;

// One sheet of kRows rows whose cells repeat a pool of kPoolRows varied rows: integers, decimals,
// dates, short and longer texts, some with quotes.
class TMemoryExcelObject : public TExcelObject {
public:
    // The pool is built once, when the object is constructed, before any cell is read. Text
    // generation and UTF-16 conversion therefore stay out of the per-cell cost.
    TMemoryExcelObject() {
        for (std::int32_t r = 0; r < kPoolRows; ++r) {
            std::vector<std::u16string> row;
            for (std::int32_t c = 0; c < kColumns; ++c) {
                std::string text;
                // The column kind cycles on c % 5, so the 10 columns repeat the five kinds twice.
                // For r = 3 the kinds give "23757" (3 * 7919 = 23757), "Name 3", "3.3",
                // "2024-01-4" and "O'Brien & Sons Ltd".
                switch (c % 5) {
                    case 0:
                        text = std::to_string(r * 7919 % 100000);
                        break;
                    case 1:
                        text = "Name " + std::to_string(r);
                        break;
                    case 2:
                        text = std::to_string(r % 1000) + "." + std::to_string(r % 97);
                        break;
                    case 3:
                        // The day is not zero-padded, so days 1 to 9 give texts such as
                        // "2024-01-4". Days stay within 1..28.
                        text = "2024-01-" + std::to_string(1 + r % 28);
                        break;
                    default:
                        // Only pool rows with r % 3 == 0 get the longer text with a quote and an
                        // ampersand. Every other row gets "x", and this applies to 0-based columns
                        // 4 and 9.
                        text = r % 3 == 0 ? "O'Brien & Sons Ltd" : "x";
                        break;
                }
                row.push_back(Utf8ToUtf16(text));
            }
            FPool.push_back(std::move(row));
        }
    }
    // Only the name and a single sheet "Data" are recorded. The file is never read.
    void Open(const std::string& fileName) override {
        FileName = fileName;
        SheetNames = {"Data"};
    }
    // The index is stored as given. The sheet always reports kRows rows and kColumns columns, all
    // named "F".
    void SelectSheet(std::int32_t index) override {
        SheetIndex = index;
        SheetName = "Data";
        RowCount = kRows;
        ColumnNames.assign(kColumns, "F");
    }
    // Column is 1-based here, so it must be 1..kColumns. Row wraps on the pool, so row 4097 reads
    // pool row 1.
    std::u16string GetCellDisplayText(std::int32_t row, std::int32_t column) override {
        return FPool[static_cast<std::size_t>(row % kPoolRows)]
                    [static_cast<std::size_t>(column - 1)];
    }

private:
    std::vector<std::vector<std::u16string>> FPool;
};

// One reader, SQL creator and loader are wired together once, before a benchmark's timed loop. The
// writer differs per benchmark, so each benchmark sets it.
struct TBenchRun {
    TBenchRun() {
        // The factory ignores the file name and returns a new in-memory back end. Because of that,
        // "memory.xls" need not exist.
        reader.SetBackendFactory(
            [](const std::string&) { return std::make_unique<TMemoryExcelObject>(); });
        reader.SetFileName("memory.xls");
        reader.Open();
        reader.SelectSheet(0);
        // Source columns are chosen by their 1-based position as text ("1".."10"). Target fields
        // are "Field 1".."Field 10". Columns with c % 5 equal to 1 or 3 (c = 1, 3, 6, 8) get type
        // "3", and the rest get "130".
        for (int c = 1; c <= kColumns; ++c) {
            columns.push_back(std::to_string(c));
            fields.push_back("Field " + std::to_string(c));
            types.SetValue(fields.back(), c % 5 == 1 || c % 5 == 3 ? "3" : "130");
        }
        creator.SetTableName("Bench");
        creator.SetFields(fields);
        creator.SetFieldTypes(types);
        creator.SetNullIfs(nullIfs);
        creator.SetDateFormats(dateFormats);
        creator.SetLoadType(TLoadType::Append);
        loader.SetColumns(columns);
        loader.SetReader(&reader);
        loader.SetMonitor(&monitor);
        loader.SetMessagePump(&pump);
    }
    TExcelReader reader;
    std::vector<std::string> columns, fields;
    TNameValueList types, nullIfs, dateFormats;
    TAccessSqlCreator creator;
    TDataLoader loader;
    TNullProgressMonitor monitor;
    THeadlessMessagePump pump;
};

void BM_RunIntoScriptUtf8(benchmark::State& state) {
    TBenchRun run;
    // The process id in the name keeps two concurrent runs from writing the same temporary file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tavrio-bench-" + std::to_string(::getpid()) + ".sql");
    TSqlWriter writer;
    writer.SetFileName(file.string());
    writer.SetCreator(&run.creator);
    writer.SetLoadType(TLoadType::Append);
    // The writer is a local that outlives the timed loop. The loader keeps only its address.
    run.loader.SetWriter(&writer);
    for (auto _ : state) {
        // The row limit is set again before every Run, so each iteration starts from the same
        // setting.
        run.loader.SetLoadRows(0);
        run.loader.Run();
    }
    // The file is measured once, after the loop, in units of 1e6 bytes. It is then removed, so no
    // temporary file is left behind.
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::filesystem::remove(file);
    state.SetItemsProcessed(state.iterations() * kRows);
}
// Wall-clock time is used because the script writer does file I/O, and time spent waiting on it
// would not show as CPU time.
BENCHMARK(BM_RunIntoScriptUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunIntoDiscardingTarget(benchmark::State& state) {
    TBenchRun run;
    // A plain TDataWriter receives the rows and produces no output. This gives the cost of the run
    // loop alone, for comparison with the script run.
    TDataWriter discard;
    run.loader.SetWriter(&discard);
    for (auto _ : state) {
        run.loader.SetLoadRows(0);
        run.loader.Run();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RunIntoDiscardingTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavrio

BENCHMARK_MAIN();
