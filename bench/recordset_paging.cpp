// A result set paged over a large sorted select: a timed command, not a Google Benchmark. Builds a
// table of 1,000,000 rows x 10 columns, opens "select * from Big order by Name" (Name is not
// indexed and not in the table's order) and prints the time to its first page, to count it, to
// read whole pages at 10%, 50%, 90% and the last, to scroll row by row near the end, to go back to
// the first and middle pages once they were dropped, and the resident memory growth. The same
// for a grouping select (no row numbers, read through its cursor).
// Goals: < 200 ms per page anywhere, < 50 MB.
//
// Usage: bench_recordset_paging [rows] [scrolled pages]
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "database/provider/Catalog.h"
#include "database/provider/Connection.h"
#include "database/provider/Recordset.h"

using namespace tavrio;

namespace {

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    return 0;
}

double Millis(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Visits records first..last, reading every field as the grid does.
std::size_t ReadRows(TRecordset& set, std::int64_t first, std::int64_t last) {
    std::size_t chars = 0;
    for (std::int64_t r = first; r <= last; ++r) {
        set.MoveTo(r);
        for (int c = 0; c < set.FieldCount(); ++c) {
            chars += set.FieldWideText(c).size();
        }
    }
    return chars;
}

void Measure(TConnection& connection, const char* sql, int scrolledPages) {
    std::printf("\n%s\n", sql);
    const long rssBefore = StatusKb("VmRSS");
    TRecordset set;
    const TRecordsetPaging paging{256, 8};  // few cached pages, so going back reads again
    set.SetPaging(paging);
    const double open = Millis([&] {
        set.Open(connection, sql);
        ReadRows(set, 1, 1);
    });
    std::printf("  first record:            %9.1f ms\n", open);
    std::int64_t count = 0;
    const double counting = Millis([&] { count = set.RecordCount(); });
    std::printf("  counted (%lld records):  %9.1f ms\n", static_cast<long long>(count), counting);
    const std::int64_t rows = paging.PageRows;
    double worst = open;
    auto page = [&](const char* name, std::int64_t record) {
        const std::int64_t first = (record - 1) / rows * rows + 1;
        const std::int64_t last = std::min(count, first + rows - 1);
        const double ms = Millis([&] { ReadRows(set, first, last); });
        worst = std::max(worst, ms);
        std::printf("  page at %-17s %9.1f ms  (records %lld-%lld)\n", name, ms,
                    static_cast<long long>(first), static_cast<long long>(last));
    };
    page("first:", 1);
    page("10%:", count / 10);
    page("50%:", count / 2);
    page("90%:", count * 9 / 10);
    page("last:", count);
    const std::int64_t scrollFrom = std::max<std::int64_t>(1, count - scrolledPages * rows - rows);
    const std::int64_t scrollTo = std::min(count, scrollFrom + scrolledPages * rows - 1);
    const double scroll = Millis([&] { ReadRows(set, scrollFrom, scrollTo); });
    std::printf("  scrolled row by row near the end: %lld rows in %.1f ms, %.1f ms per page\n",
                static_cast<long long>(scrollTo - scrollFrom + 1), scroll,
                scroll / std::max(1, scrolledPages));
    worst = std::max(worst, scroll / std::max(1, scrolledPages));
    page("first (dropped):", 1);
    page("50% (dropped):", count / 2);
    const long rss = StatusKb("VmRSS");
    std::printf("  slowest page:            %9.1f ms   (goal < 200 ms)\n", worst);
    std::printf("  memory growth:           %9.1f MB   (goal < 50 MB)\n",
                (rss - rssBefore) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
    const int scrolledPages = argc > 2 ? std::stoi(argv[2]) : 12;
    std::string folder = (std::filesystem::temp_directory_path() / "tavrio-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string file = folder + "/bench.accdb";
    TCatalog().Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
    TConnection connection;
    connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file +
                                   ";User ID=;Jet OLEDB:Database Password=");
    connection.Open();
    connection.Execute(
        "create table [Big] ([ID] Long, [Name] Text(40), [City] Text(30), [Amount] Double, "
        "[Qty] Long, [Placed] Date, [Note] Text(60), [Code] Text(10), [Rate] Double, [Flag] "
        "YesNo)");
    const double fill = Millis([&] {
        // Names in an order unrelated to the rows' (a multiplicative permutation of x).
        const std::string upTo = std::to_string(rows);
        connection.Execute(
            "insert into [Big] with recursive c(x) as (select 1 union all select x + 1 from c "
            "where x < " +
            upTo +
            ") select x, 'Name ' || ((x * 7919) % 1000003), 'City ' || "
            "(x % 977), x * 1.25, x % 100, '2024-01-01 00:00:00', 'A note for row ' || x, 'C' || "
            "(x % 9999), x / 7.0, -(x % 2) from c");
    });
    std::printf("table of %ld rows x 10 columns filled in %.1f s; resident %.1f MB\n", rows,
                fill / 1000.0, StatusKb("VmRSS") / 1024.0);

    Measure(connection, "select * from [Big] order by [Name]", scrolledPages);
    Measure(connection,
            "select [City], count(*) as [N], max([Name]) as [Top] from [Big] "
            "group by [City], [Code] order by [Top]",
            scrolledPages);
    std::printf("\npeak resident: %.1f MB\n", StatusKb("VmHWM") / 1024.0);
    connection.Close();
    std::filesystem::remove_all(folder);
    return 0;
}
