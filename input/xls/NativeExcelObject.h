#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/ExcelObject.h"
#include "platform/RegionalSettings.h"

namespace tavrio {

class TXlsWorkbook;
class TSheet;

// The back end for every workbook whose extension is not exactly ".xlsx": reads the whole
// workbook into memory at Open and answers from memory. Numbers display as their number format
// shows them under the given regional settings (by default the user's, read once).
class TNativeExcelObject : public TExcelObject {
public:
    TNativeExcelObject();
    explicit TNativeExcelObject(const TRegionalSettings& settings);
    ~TNativeExcelObject() override;

    void Open(const std::string& fileName) override;
    // Opens a workbook from the bytes of a file (fuzzing, tools reading from memory).
    void OpenBytes(std::vector<std::uint8_t> bytes, const std::string& fileName);
    // Raises "List index out of bounds (%d)" for an index outside the sheets.
    void SelectSheet(std::int32_t index) override;
    void CountAllRows() override;
    TVariant GetCellValue(std::int32_t row, std::int32_t column) override;
    std::u16string GetCellText(std::int32_t row, std::int32_t column) override;
    std::u16string GetCellDisplayText(std::int32_t row, std::int32_t column) override;
    void GetCellDisplayTextInto(std::int32_t row, std::int32_t column,
                                std::u16string& out) override;
    void AppendCellDisplayUtf8(std::int32_t row, std::int32_t column, std::string& out) override;
    bool GetCellDateSerial(std::int32_t row, std::int32_t column, double& serial) override;
    bool GetCellNumber(std::int32_t row, std::int32_t column, double& value) override;
    TCellContent GetCellContent(std::int32_t row, std::int32_t column) override;
    std::u16string GetCellFormatCode(std::int32_t row, std::int32_t column) override;

    const TXlsWorkbook& Workbook() const { return *FWorkbook; }

private:
    void ListSheets();
    const TSheet& CurrentSheet() const;

    std::unique_ptr<TXlsWorkbook> FWorkbook;
};

}  // namespace tavrio
