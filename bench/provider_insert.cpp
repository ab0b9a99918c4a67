// Prepared inserts through the embedded provider: 100,000 rows x 10 columns (integers, texts,
// doubles, dates, a currency and a yes/no field) given as display texts, converted to the column
// types and written in batches committed every 100 ms, as the database writer runs them.
// The import's goal is 200,000 rows/s end to end, so the provider alone must be well above it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "database/provider/Catalog.h"
#include "database/provider/Command.h"
#include "database/provider/Connection.h"
#include "platform/TextConvert.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 10;

// All the texts are made before timing begins, so the benchmark covers only conversion and
// insertion. Each row draws one n that feeds every column except ID.
std::vector<std::vector<std::u16string>> MakeRows() {
    std::vector<std::vector<std::u16string>> rows(kRows);
    std::uint64_t state = 4242;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The upper 31 bits of the state are used.
        return state >> 33;
    };
    for (int r = 0; r < kRows; ++r) {
        auto& row = rows[static_cast<std::size_t>(r)];
        const auto n = next();
        row.push_back(tavrio::Utf8ToUtf16(std::to_string(r + 1)));
        row.push_back(tavrio::Utf8ToUtf16("Customer " + std::to_string(n % 100000)));
        row.push_back(tavrio::Utf8ToUtf16(std::to_string(n % 1000)));
        row.push_back(
            tavrio::Utf8ToUtf16(std::to_string(n % 100000) + "." + std::to_string(n % 100)));
        // Dates are written as m/d/yyyy without padding. Days stay within 1..28 and years within
        // 1990..2019.
        row.push_back(tavrio::Utf8ToUtf16(std::to_string(1 + n % 12) + "/" +
                                          std::to_string(1 + n % 28) + "/" +
                                          std::to_string(1990 + n % 30)));
        row.push_back(tavrio::Utf8ToUtf16("Street " + std::to_string(n % 977) + ", Town"));
        // The value is shifted down by 1,000,000 into -1000000..999999, so negative integer texts
        // occur too.
        row.push_back(
            tavrio::Utf8ToUtf16(std::to_string(static_cast<long>(n % 2000000) - 1000000)));
        // Prices carry a "$" prefix and always end in ".25".
        row.push_back(tavrio::Utf8ToUtf16("$" + std::to_string(n % 9999) + ".25"));
        row.push_back(n % 2 ? u"Yes" : u"No");
        // Rates are written in exponent form, for example "5e-1" when n % 97 = 5.
        row.push_back(tavrio::Utf8ToUtf16(std::to_string(n % 97) + "e-1"));
    }
    return rows;
}

void BM_PreparedInsertWithConversion(benchmark::State& state) {
    // Because it is static, the rows are built once per process and shared by all repetitions,
    // outside any timing.
    static const auto rows = MakeRows();
    std::string folder = (std::filesystem::temp_directory_path() / "tavrio-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so folder holds the
    // created name afterwards.
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration creates a new database file with the same empty table.
        const std::string file = folder + "/bench" + std::to_string(run++) + ".mdb";
        tavrio::TCatalog().Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
        tavrio::TConnection connection;
        connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file +
                                       ";User ID=;Jet OLEDB:Database Password=");
        connection.Open();
        connection.Execute(
            "create table [Orders] ([ID] Long, [Customer] Text(50), [Qty] Short, [Amount] Double, "
            "[Ordered] DateTime, [Address] Text(100), [Delta] Long, [Price] Currency, "
            "[Paid] YesNo, [Rate] Double)");
        tavrio::TCommand insert(&connection);
        insert.SetBatched(true);
        // The parameters are listed in the same order as the row's columns, since SetParameterText
        // addresses them by index 0..9.
        insert.SetCommandText(
            "insert into [Orders] ([ID],[Customer],[Qty],[Amount],[Ordered],[Address],[Delta],"
            "[Price],[Paid],[Rate]) \r\n  Values (:ID ,:Customer ,:Qty ,:Amount ,:Ordered ,"
            ":Address ,:Delta ,:Price ,:Paid ,:Rate ) ");
        insert.Prepare();
        state.ResumeTiming();
        for (const auto& row : rows) {
            for (int c = 0; c < kColumns; ++c) {
                insert.SetParameterText(c, row[static_cast<std::size_t>(c)]);
            }
            insert.Execute();
        }
        // The last batch is committed inside the timed region, so the final commit counts toward
        // the rate.
        connection.CommitBatch();
        state.PauseTiming();
        // Closing the connection and deleting the file are excluded from timing.
        connection.Close();
        std::filesystem::remove(file);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kRows);
}
// Without UseRealTime, the library reports its default CPU-time measure for this benchmark.
BENCHMARK(BM_PreparedInsertWithConversion)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
