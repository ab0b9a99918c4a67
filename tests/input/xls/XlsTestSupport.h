#pragma once

#include <memory>
#include <string>
#include <vector>

#include "input/xls/XLSStream.h"
#include "input/xls/XlsWorkbook.h"
#include "platform/Exception.h"
#include "platform/RegionalSettings.h"
#include "platform/TextConvert.h"

namespace tavrio::testing {

// Reads a bare record stream of a version into a new workbook object (en-US settings).
inline std::unique_ptr<TXlsWorkbook> ReadStream(const std::vector<std::uint8_t>& bytes,
                                                TExcelVersion version = xvExcel97) {
    auto workbook = std::make_unique<TXlsWorkbook>(TRegionalSettings::EnUS());
    workbook->Clear();
    TXLSStream stream(bytes, version);
    workbook->ReadStream(stream);
    return workbook;
}

// The message of the error that reading raises; empty when it reads.
inline std::string ReadError(const std::vector<std::uint8_t>& bytes,
                             TExcelVersion version = xvExcel97) {
    try {
        ReadStream(bytes, version);
    } catch (const TException& error) {
        return error.what();
    }
    return {};
}

inline std::string Display(const TXlsWorkbook& workbook, std::size_t sheet, int column, int row) {
    return Utf16ToUtf8(workbook.Sheets.at(sheet)->CellAsDisplayText(column, row));
}

}  // namespace tavrio::testing
