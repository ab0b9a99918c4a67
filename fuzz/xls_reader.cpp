// Opens arbitrary bytes as an .xls workbook (compound file or bare BIFF stream) from memory and
// reads every sheet: its names and every cell of its used range as value, text, display text,
// date serial and number, as an import would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/xls/NativeExcelObject.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A used range can declare up to 65,536 rows of 256 columns; walking all of them for
    // every input would only measure empty look-ups.
    constexpr std::int64_t kCellBudget = 1 << 14;
    tavrio::TNativeExcelObject backend(tavrio::TRegionalSettings::EnUS());
    try {
        backend.OpenBytes(std::vector<std::uint8_t>(data, data + size), "fuzz.xls");
    } catch (const tavrio::TException&) {
        return 0;
    }
    backend.CountAllRows();
    std::int64_t budget = kCellBudget;
    std::u16string text;
    std::string utf8;
    for (std::size_t s = 0; s < backend.SheetNames.size(); ++s) {
        backend.SelectSheet(static_cast<std::int32_t>(s));
        const auto columns = static_cast<std::int32_t>(backend.ColumnNames.size());
        for (std::int32_t row = 1; row <= backend.RowCount && budget > 0; ++row) {
            for (std::int32_t column = 1; column <= columns && budget > 0; ++column, --budget) {
                try {
                    double serial = 0;
                    backend.GetCellDateSerial(row, column, serial);
                    double number = 0;
                    backend.GetCellNumber(row, column, number);
                    backend.GetCellDisplayText(row, column);
                    backend.GetCellDisplayTextInto(row, column, text);
                    utf8.clear();
                    backend.AppendCellDisplayUtf8(row, column, utf8);
                    backend.GetCellText(row, column);
                    backend.GetCellValue(row, column);
                } catch (const tavrio::TException&) {
                    // A format string too long to render: the run loop logs it per cell.
                }
            }
        }
    }
    return 0;
}
