// The import job into the embedded database: 100,000 rows x 10 columns (integers, texts, doubles,
// dates) from an in-memory back end into a new table, with the writer's batched commits.
//
//   bench_import_job [benchmark options]      run the benchmark
//   bench_import_job --write-csv FILE         write the same rows as CSV (header line first), for
//                                             bench/sqlite_import_compare.sh
//   bench_import_job --create-sql             print the CREATE TABLE statement of the table
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/DataOperator.h"
#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "engine/ImportJob.h"
#include "engine/ProgressMonitor.h"
#include "input/ExcelReader.h"
#include "platform/HeadlessServices.h"
#include "platform/RegionalSettings.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

constexpr std::int32_t kRows = 100000;
constexpr std::int32_t kColumns = 10;
// Only this many distinct rows are converted to UTF-16. Data rows beyond them reuse these through
// (row - 2) % kPoolRows.
constexpr std::int32_t kPoolRows = 4096;

// Column kinds, in a cycle: integer, text, double, date, text.
const char* const kTypeWords[] = {"Long", "Text(60)", "Double", "DateTime", "Text(60)"};
// This array is indexed by the same c % 5 as kTypeWords, so the two must be changed together.
const char* const kTypeCodes[] = {"3", "130", "5", "7", "130"};

// Names are 1-based: FieldName(1) is "F1". The same function names the header cells, the column
// names, the table fields and the CSV header, so all four agree.
std::string FieldName(std::int32_t column) {
    return "F" + std::to_string(column);
}

// The text of a cell of data row r (0-based) in column c (0-based).
std::string CellText(std::int32_t r, std::int32_t c) {
    // v mixes row and column, so the two columns of the same kind differ. For r = 2, c = 1, v =
    // 133, giving "Name 133", with no suffix because 133 % 3 = 1.
    const std::int32_t v = r + c * 131;
    switch (c % 5) {
        case 0:
            return std::to_string(r * 7919 % 1000003 + c);
        case 1:
            return "Name " + std::to_string(v) + (v % 3 == 0 ? " O'Brien & Sons" : "");
        case 2:
            // The fraction 10 + v % 90 always has two digits. For r = 0, c = 2, v = 262, giving
            // "262.92".
            return std::to_string(v % 10000) + "." + std::to_string(10 + v % 90);
        case 3:
            // The month and day get a leading "0" when they are 9 or less. For r = 0, c = 3, v =
            // 393, giving "2018-10-02". Days stay within 1..28, so every date is valid.
            return std::to_string(2000 + v % 25) + "-" + (v % 12 < 9 ? "0" : "") +
                   std::to_string(1 + v % 12) + "-" + (v % 28 < 9 ? "0" : "") +
                   std::to_string(1 + v % 28);
        default:
            // Every seventh v gives an empty cell. For r = 0, c = 4, v = 524, giving "code-524".
            return v % 7 == 0 ? "" : "code-" + std::to_string(v % 100000);
    }
}

// This builds, for example, "create table [Bench] ([F1] Long, [F2] Text(60), [F3] Double, ...)".
std::string CreateTableSql() {
    std::string sql = "create table [Bench] (";
    for (std::int32_t c = 0; c < kColumns; ++c) {
        sql += (c > 0 ? ", [" : "[") + FieldName(c + 1) + "] " + kTypeWords[c % 5];
    }
    return sql + ")";
}

// One sheet of a header row and kRows data rows repeating a pool of kPoolRows rows.
class TMemoryExcelObject : public TExcelObject {
public:
    // The pool uses the same CellText as WriteCsv, so the CSV and the import see identical rows.
    TMemoryExcelObject() {
        for (std::int32_t r = 0; r < kPoolRows; ++r) {
            std::vector<std::u16string> row;
            for (std::int32_t c = 0; c < kColumns; ++c) {
                row.push_back(Utf8ToUtf16(CellText(r, c)));
            }
            FPool.push_back(std::move(row));
        }
    }
    void Open(const std::string& fileName) override {
        FileName = fileName;
        SheetNames = {"Data"};
    }
    void SelectSheet(std::int32_t index) override {
        SheetIndex = index;
        SheetName = "Data";
        // The row count includes the header row, so data rows run from 2 to kRows + 1.
        RowCount = kRows + 1;
        ColumnNames.clear();
        for (std::int32_t c = 1; c <= kColumns; ++c) {
            ColumnNames.push_back(FieldName(c));
        }
    }
    std::u16string GetCellDisplayText(std::int32_t row, std::int32_t column) override {
        // Rows are 1-based and row 1 is the header. Row 2 maps to data row 0, and row 4098 wraps
        // back to pool row 0.
        if (row == 1) {
            return Utf8ToUtf16(FieldName(column));
        }
        return FPool[static_cast<std::size_t>((row - 2) % kPoolRows)]
                    [static_cast<std::size_t>(column - 1)];
    }

private:
    std::vector<std::vector<std::u16string>> FPool;
};

void BM_ImportJobIntoNewTable(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tavrio-bench-job-" + std::to_string(::getpid()));
    TImportSettings settings;
    settings.Session.Table = "Bench";
    // Header is set to true, matching the field-name row that the back end serves at row 1.
    settings.Session.Header = true;
    for (std::int32_t c = 1; c <= kColumns; ++c) {
        // Each field takes its type code from the same c % 5 cycle as the table's column words.
        // Source columns 1..10 are taken in order.
        settings.Session.Fields.push_back({FieldName(c), kTypeCodes[(c - 1) % 5], "", ""});
        settings.Session.Columns.push_back(c);
    }
    std::int64_t failed = 0;
    int run = 0;
    for (auto _ : state) {
        // Database creation, the table and the reader's opening are excluded from timing. Only
        // PerformImport and Logoff are timed.
        state.PauseTiming();
        // Each iteration deletes the previous iteration's file. The run counter still gives every
        // file a fresh name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string file = (dir / ("bench" + std::to_string(run++) + ".mdb")).string();
        TDataOperator data;
        data.CreateMdbFile(file, "", "");
        TNameValueList params;
        params.SetValue("database", file);
        data.LogonWithParams(params);
        // Fixed en-US settings make the conversion of the decimal and date texts independent of
        // the machine's locale.
        data.Connection().SetRegionalSettings(TRegionalSettings::EnUS());
        data.ExecuteSql(CreateTableSql());
        TExcelReader reader;
        reader.SetBackendFactory(
            [](const std::string&) { return std::make_unique<TMemoryExcelObject>(); });
        reader.SetFileName("memory.xls");
        reader.Open();
        reader.SelectSheet(0);
        TConfig config(data);
        TDataLoader loader;
        TNullProgressMonitor monitor;
        THeadlessMessagePump pump;
        loader.SetMessagePump(&pump);
        TImportJob job(config, loader, monitor, nullptr);
        state.ResumeTiming();

        job.PerformImport(settings, reader);
        // Logoff falls inside the timed region, so any work done when the database is closed
        // counts toward the import.
        data.Logoff();

        state.PauseTiming();
        // Failed rows are summed across iterations outside timing. A nonzero total shows that some
        // rows were rejected during the benchmark.
        failed += loader.GetFailedRows();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.counters["failed_rows"] = static_cast<double>(failed);
    // kIsRate divides the row total by the elapsed time, giving rows per second.
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportJobIntoNewTable)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The CSV header "F1,...,F10" is written first. CSV data row r is CellText(r % kPoolRows, ...),
// the same text the back end serves at sheet row r + 2. The function returns 1 if the file cannot
// be opened or closed.
int WriteCsv(const char* fileName) {
    std::FILE* out = std::fopen(fileName, "wb");
    if (out == nullptr) {
        std::perror(fileName);
        return 1;
    }
    for (std::int32_t c = 1; c <= kColumns; ++c) {
        std::fprintf(out, "%s%s", c > 1 ? "," : "", FieldName(c).c_str());
    }
    std::fputc('\n', out);
    for (std::int32_t r = 0; r < kRows; ++r) {
        for (std::int32_t c = 0; c < kColumns; ++c) {
            // No cell holds a comma, a quote or a line break.
            std::fprintf(out, "%s%s", c > 0 ? "," : "", CellText(r % kPoolRows, c).c_str());
        }
        std::fputc('\n', out);
    }
    // fclose is checked because an error from buffered writes may only surface when the file is
    // closed.
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace tavrio

int main(int argc, char** argv) {
    // These modes are tested before benchmark::Initialize, so the library never parses these
    // arguments.
    if (argc == 3 && std::strcmp(argv[1], "--write-csv") == 0) {
        return tavrio::WriteCsv(argv[2]);
    }
    if (argc == 2 && std::strcmp(argv[1], "--create-sql") == 0) {
        std::puts(tavrio::CreateTableSql().c_str());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
