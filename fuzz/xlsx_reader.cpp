// Reads arbitrary bytes as a spreadsheet package through both package back ends: every sheet is
// selected, counted, and a window of its cells read as value, text, display text, date serial
// and number. Input that starts with "PK" is taken as the zip itself; anything else is split at
// NUL bytes into a sheet part, a shared string part and a styles part that go into a valid zip,
// so the XML readers see the mutations instead of a broken zip.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "input/xlsx/PackageExcelObject.h"
#include "input/xlsx/ProviderExcelObject.h"
#include "platform/UiServices.h"
#include "tests/support/PackageBuilder.h"

namespace {

struct TSilentNotice : tavrio::TProviderNotice {
    void ShowNotice(std::string_view) override {}
};

std::vector<std::uint8_t> PackageOf(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
        return {data, data + size};
    }
    std::vector<std::string> sections(3);
    std::size_t section = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && section + 1 < sections.size()) {
            ++section;
        } else {
            sections[section] += static_cast<char>(data[i]);
        }
    }
    const bool date1904 = size > 0 && (data[size - 1] & 1) != 0;
    tavrio::testing::TPackageBuilder builder = tavrio::testing::TPackageBuilder::Workbook(
        sections[0], sections[1], sections[2], "Fuzz", date1904);
    try {
        return builder.Bytes();
    } catch (const std::exception&) {
        return {};
    }
}

void ReadAll(tavrio::TPackageExcelBase& backend, std::span<const std::uint8_t> bytes) {
    tavrio::TPackageLimits limits;
    limits.MaxPartBytes = 64u << 20;
    limits.RatioFloorBytes = 1u << 20;
    limits.MaxCells = 1'000'000;
    backend.SetLimits(limits);
    try {
        backend.OpenMemory(bytes, "fuzz.xlsx");
        backend.CountAllRows();
        for (std::size_t s = 0; s < backend.SheetNames.size(); ++s) {
            backend.SelectSheet(static_cast<std::int32_t>(s));
            const auto columns = static_cast<std::int32_t>(backend.ColumnNames.size());
            auto read = [&](std::int32_t row, std::int32_t column) {
                try {
                    backend.GetCellValue(row, column);
                    backend.GetCellText(row, column);
                    backend.GetCellDisplayText(row, column);
                    double serial = 0;
                    backend.GetCellDateSerial(row, column, serial);
                    double number = 0;
                    backend.GetCellNumber(row, column, number);
                } catch (const std::exception&) {
                }
            };
            for (std::int32_t r = 1; r <= std::min(backend.RowCount, 64); ++r) {
                for (std::int32_t c = 1; c <= std::min(columns, 64); ++c) {
                    read(r, c);
                }
            }
            read(backend.RowCount, columns);
            read(backend.RowCount + 1, columns + 1);
        }
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TSilentNotice notice;
    tavrio::SetProviderNoticeService(&notice);
    const std::vector<std::uint8_t> package = PackageOf(data, size);
    if (package.empty()) {
        return 0;
    }
    {
        tavrio::TProviderExcelObject provider(tavrio::TRegionalSettings::EnUS());
        ReadAll(provider, package);
    }
    {
        tavrio::TPackageExcelObject native(tavrio::TRegionalSettings::EnUS());
        ReadAll(native, package);
    }
    return 0;
}
