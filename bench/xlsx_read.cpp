// Opens a workbook package of 100,000 rows x 10 columns through the row source and reads every
// cell's text, as an import does. Goals: 2,000,000 cells/s or more including the open, and a peak
// memory growth of at most three times the sheet's uncompressed XML.
//
// The workbook comes from bench/data/make_xlsx_bench.py (run when the file is missing). Run one
// benchmark per process for the memory figure: bench_xlsx_read --benchmark_filter=Provider
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "input/ExcelReader.h"
#include "input/xlsx/PackageArchive.h"
#include "input/xlsx/XmlPart.h"

namespace {

const std::string kScript = std::string(TAVRIO_SOURCE_DIR) + "/bench/data/make_xlsx_bench.py";

std::string Workbook(const char* extension) {
    const std::string base = std::string(TAVRIO_SOURCE_DIR) + "/bench/data/xlsx_bench";
    const std::string xlsx = base + ".xlsx";
    if (!std::filesystem::exists(xlsx)) {
        const std::string command = "/usr/bin/python3 '" + kScript + "' '" + xlsx + "'";
        if (std::system(command.c_str()) != 0) {
            return {};
        }
    }
    const std::string named = base + extension;
    if (named != xlsx && !std::filesystem::exists(named)) {
        std::filesystem::copy_file(xlsx, named);
    }
    return named;
}

std::uint64_t SheetXmlBytes(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        return 0;
    }
    zip_stat_t stat;
    std::uint64_t size = 0;
    if (zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &stat) == 0) {
        size = stat.size;
    }
    zip_discard(archive);
    return size;
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak before the first benchmark ran: growth is measured from here.
const long kBaselineKb = PeakRssKb();

// Receives the sheet's XML events and does nothing with them.
class TIdleHandler : public tavrio::TXmlHandler {
public:
    void StartElement(std::string_view, const char**) override { ++Elements; }
    void EndElement(std::string_view) override {}
    std::size_t Elements = 0;
};

void ReadAll(benchmark::State& state, const char* extension) {
    const std::string path = Workbook(extension);
    if (path.empty()) {
        state.SkipWithError("cannot write the benchmark workbook (needs python3-xlsxwriter)");
        return;
    }
    std::int64_t cells = 0;
    for (auto _ : state) {
        tavrio::TExcelReader reader;
        reader.SetFileName(path);
        reader.Open();
        reader.SetAllSheets(false);
        reader.SelectSheet(0);
        reader.SetHeader(false);
        reader.MoveTo(1);
        const std::int32_t columns = reader.GetColumnCount();
        std::size_t characters = 0;
        while (reader.HasRow()) {
            for (std::int32_t c = 1; c <= columns; ++c) {
                characters += reader.GetValue(c).size();
            }
            cells += columns;
            reader.Next();
        }
        benchmark::DoNotOptimize(characters);
    }
    const double xmlBytes = static_cast<double>(SheetXmlBytes(path));
    const double growth = static_cast<double>(PeakRssKb() - kBaselineKb) * 1024.0;
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
    state.counters["sheet_xml_MB"] = xmlBytes / 1e6;
    state.counters["peak_growth_MB"] = growth / 1e6;
    state.counters["growth/xml"] = xmlBytes > 0 ? growth / xmlBytes : 0;
}

// The floor: decompressing and parsing the sheet's XML with nothing done per element, counted
// in the same cells as the full read.
void BM_XlsxSheetXmlOnly(benchmark::State& state) {
    const std::string path = Workbook(".xlsx");
    if (path.empty()) {
        state.SkipWithError("cannot write the benchmark workbook (needs python3-xlsxwriter)");
        return;
    }
    std::int64_t cells = 0;
    for (auto _ : state) {
        auto archive = tavrio::TPackageArchive::OpenFile(path);
        TIdleHandler handler;
        tavrio::ParseXmlPart(*archive, "xl/worksheets/sheet1.xml", handler);
        benchmark::DoNotOptimize(handler.Elements);
        cells += 1'000'000;
    }
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
}

// ".xlsx": the provider back end; ".XLSX": the native package back end with number formats.
void BM_XlsxReadProvider(benchmark::State& state) {
    ReadAll(state, ".xlsx");
}
void BM_XlsxReadNative(benchmark::State& state) {
    ReadAll(state, ".XLSX");
}

BENCHMARK(BM_XlsxSheetXmlOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_XlsxReadProvider)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_XlsxReadNative)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
