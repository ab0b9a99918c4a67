// Opens the .xls benchmark workbook (one BIFF8 sheet of 65,536 rows x 10 columns: formatted
// numbers, dates, shared strings) through the row source and reads every cell's display text,
// as an import does. Goals: 8,000,000 cells/s with the open included; peak memory at most 40
// bytes per stored cell beyond the file's size.
//
// The workbook: /usr/bin/python3 bench/data/make_xls_bench.py /tmp/bench.xls; another path
// through TAVRIO_XLS_BENCH.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "input/ExcelReader.h"
#include "input/xls/NativeExcelObject.h"
#include "input/xls/XlsWorkbook.h"

namespace {

using tavrio::TExcelReader;

std::string WorkbookPath() {
    const char* path = std::getenv("TAVRIO_XLS_BENCH");
    return path != nullptr ? path : "/tmp/bench.xls";
}

// Reads every cell of the first sheet; answers the cells read and stores the cells kept.
std::int64_t ReadAll(const std::string& path, std::size_t& textLength, std::size_t& stored) {
    TExcelReader reader;
    reader.SetBackendFactory([](const std::string&) {
        return std::make_unique<tavrio::TNativeExcelObject>(tavrio::TRegionalSettings::EnUS());
    });
    reader.SetFileName(path);
    reader.Open();
    reader.SelectSheet(0);
    const std::int32_t columns = reader.GetColumnCount();
    std::int64_t cells = 0;
    for (reader.MoveTo(1); reader.HasRow(); reader.Next()) {
        for (std::int32_t c = 1; c <= columns; ++c) {
            textLength += reader.GetValue(c).size();
        }
        cells += columns;
    }
    const auto* backend = dynamic_cast<const tavrio::TNativeExcelObject*>(reader.GetBackend());
    stored = backend->Workbook().Sheets[0]->Cells.Count();
    return cells;
}

std::int64_t StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stoll(line.substr(prefix.size()));
        }
    }
    return 0;
}

void BM_XlsReadEveryCell(benchmark::State& state) {
    const std::string path = WorkbookPath();
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(("no workbook at " + path + " (see bench/data/make_xls_bench.py)").c_str());
        return;
    }
    std::size_t length = 0;
    std::size_t stored = 0;
    std::int64_t cells = 0;
    for (auto _ : state) {
        cells += ReadAll(path, length, stored);
    }
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(cells);
    state.counters["stored_cells"] = static_cast<double>(stored);
}
BENCHMARK(BM_XlsReadEveryCell)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The open alone: the file, the container and the record loop.
void BM_XlsOpenOnly(benchmark::State& state) {
    const std::string path = WorkbookPath();
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("no workbook");
        return;
    }
    for (auto _ : state) {
        tavrio::TNativeExcelObject backend(tavrio::TRegionalSettings::EnUS());
        backend.Open(path);
        benchmark::DoNotOptimize(backend.SheetNames.size());
    }
}
BENCHMARK(BM_XlsOpenOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Peak resident memory of one open-and-read beyond what the process held before it, per
// stored cell, after subtracting the file's size.
void BM_XlsPeakMemory(benchmark::State& state) {
    const std::string path = WorkbookPath();
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("no workbook");
        return;
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    double perCell = 0;
    double peakMb = 0;
    for (auto _ : state) {
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";  // resets the peak resident size
        }
        const std::int64_t before = StatusKb("VmRSS");
        std::size_t length = 0;
        std::size_t stored = 0;
        ReadAll(path, length, stored);
        const std::int64_t peak = StatusKb("VmHWM");
        const double extra = static_cast<double>(peak - before) * 1024.0 - fileBytes;
        perCell = extra / static_cast<double>(stored);
        peakMb = static_cast<double>(peak - before) / 1024.0;
    }
    state.counters["bytes_per_cell_beyond_file"] = perCell;
    state.counters["peak_mb_above_start"] = peakMb;
    state.counters["file_mb"] = fileBytes / 1048576.0;
}
BENCHMARK(BM_XlsPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
