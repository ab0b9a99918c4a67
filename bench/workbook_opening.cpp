// How soon a window sees a big workbook: the time of the glance at the first sheet's first rows
// (what the import windows show first, goal <= 0.5 s for any size) and of the whole read with
// the sheet counted (what follows on the opening's thread), for each workbook named. A timed
// command, not a Google Benchmark.
//
//   bench_workbook_opening BOOK.xlsx [BOOK.xls ...]
//
// The 1,000,000-row workbooks: /usr/bin/python3 bench/data/make_xlsx_bench.py --rows 1000001
// big.xlsx and /usr/bin/python3 bench/data/make_xls_bench.py --rows 1000000 big.xls.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/WorkbookOpening.h"
#include "input/ExcelReader.h"

using namespace tavrio;

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_workbook_opening BOOK [BOOK ...]\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string file = argv[i];
        try {
            auto start = std::chrono::steady_clock::now();
            const TOpenedWorkbook glance = TWorkbookOpening::Glance(file, {});
            const double glanceSeconds = SecondsSince(start);
            start = std::chrono::steady_clock::now();
            const TOpenedWorkbook whole = TWorkbookOpening::Whole(file, {});
            const double wholeSeconds = SecondsSince(start);
            std::printf("%s: glance %.3f s (%d rows, %zu columns), whole %.3f s (%d rows)\n",
                        file.c_str(), glanceSeconds, glance.Reader->GetRowCount(),
                        glance.Summary.ColumnNames.size(), wholeSeconds,
                        whole.Reader->GetRowCount());
        } catch (const std::exception& e) {
            std::printf("%s: %s\n", file.c_str(), e.what());
            return 1;
        }
    }
    return 0;
}
