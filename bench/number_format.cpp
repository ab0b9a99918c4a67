// Renders 1,000,000 cell numbers under each of the common formats. Goals: 5,000,000 renders/s
// for the general form and "#,##0.00"; 2,000,000/s for the date formats.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/xls/NumberFormatter.h"

namespace {

using tavrio::TNumberFormatter;
using tavrio::TRegionalSettings;

constexpr int kCount = 1000000;

// Amounts with cents, a few integers and small fractions, from a fixed linear generator.
std::vector<double> Amounts() {
    std::vector<double> values(kCount);
    std::uint64_t state = 12345;
    for (double& v : values) {
        // This is a 64-bit linear congruential step that wraps modulo 2^64. The fixed seed gives
        // the same values on every run.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeping the top 31 bits and taking % 100000000 gives r in 0..99,999,999.
        const auto r = static_cast<std::int64_t>(state >> 33) % 100000000;
        // When r divides by 7, integer division drops the cents: r = 700 gives 7. Otherwise the
        // value keeps cents: r = 123456 gives 1234.56.
        v = (r % 7 == 0) ? static_cast<double>(r / 100) : static_cast<double>(r) / 100.0;
        // Values whose r divides by 5 are made negative.
        if (r % 5 == 0) {
            v = -v;
        }
    }
    return values;
}

// Dates with times between 1990 and 2040.
std::vector<double> Dates() {
    std::vector<double> values(kCount);
    std::uint64_t state = 777;
    for (double& v : values) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // state >> 11 keeps 53 bits, and dividing by 2^53 gives a value in [0, 1). Scaled by 18262
        // and added to 32874, it gives date serials whose fraction carries a time of day.
        v = 32874.0 + static_cast<double>(state >> 11) / 9007199254740992.0 * 18262.0;
    }
    return values;
}

// One formatter serves a whole benchmark. Each index is passed together with its format string.
void Run(benchmark::State& state, int index, const char16_t* format,
         const std::vector<double>& values) {
    TNumberFormatter formatter(TRegionalSettings::EnUS());
    std::size_t length = 0;
    for (auto _ : state) {
        for (double v : values) {
            std::u16string text = formatter.Render(index, format, v);
            // The rendered lengths are summed, and DoNotOptimize keeps the compiler from dropping
            // the Render calls.
            length += text.size();
        }
    }
    benchmark::DoNotOptimize(length);
    // Items count one render per value per iteration, so the rate is renders per second and can be
    // compared with the goals.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void BM_General(benchmark::State& state) {
    // The general form passes an empty format string.
    Run(state, 0, u"", Amounts());
}
void BM_Grouped2(benchmark::State& state) {
    Run(state, 4, u"#,##0.00", Amounts());
}
void BM_Percent(benchmark::State& state) {
    Run(state, 164, u"0.0%", Amounts());
}
void BM_ShortDate(benchmark::State& state) {
    Run(state, 14, u"m/d/yy", Dates());
}
void BM_DateTime(benchmark::State& state) {
    Run(state, 165, u"dd/mm/yyyy hh:mm", Dates());
}
void BM_Fraction(benchmark::State& state) {
    Run(state, 166, u"# ?/?", Amounts());
}

BENCHMARK(BM_General)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grouped2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fraction)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
