#pragma once

#include "input/xlsx/PackageExcelBase.h"
#include "input/xlsx/ProviderText.h"

namespace tavrio {

// The back end for workbooks named *.xlsx: reads the package's worksheets as the spreadsheet
// provider would. SheetNames holds the worksheet names followed by "$" in workbook order (a name
// whose twin without the "$" is listed too is dropped); row 1 is data, so ColumnNames holds the
// texts of row 1 and RowCount counts it; cell texts are in the provider's style. A package that
// cannot be opened shows the provider notice with the error text, then raises it.
class TProviderExcelObject : public TPackageExcelBase {
public:
    TProviderExcelObject();
    explicit TProviderExcelObject(const TRegionalSettings& settings);
    ~TProviderExcelObject() override;

    void Open(const std::string& fileName) override;
    void SelectSheet(std::int32_t index) override;
    void CountAllRows() override;
    // Null for an empty cell; numbers as doubles, numbers under date formats (and date cells)
    // as dates, logical values as booleans, texts and error values as text.
    TVariant GetCellValue(std::int32_t row, std::int32_t column) override;
    std::u16string GetCellText(std::int32_t row, std::int32_t column) override;
    std::u16string GetCellDisplayText(std::int32_t row, std::int32_t column) override;
    // Raise for a position outside the sheet, as the other cell reads do.
    bool GetCellDateSerial(std::int32_t row, std::int32_t column, double& serial) override;
    bool GetCellNumber(std::int32_t row, std::int32_t column, double& value) override;
    TCellContent GetCellContent(std::int32_t row, std::int32_t column) override;
    std::u16string GetCellFormatCode(std::int32_t row, std::int32_t column) override;

    // Walks the list from its last entry to its first and drops each entry ending with "$"
    // whose name without that "$" is listed too (letter case ignored). Returns the indexes
    // dropped, last first.
    static std::vector<std::size_t> DoublesOf(const std::vector<std::string>& names);

protected:
    void ListSheets() override;

private:
    void CheckCell(std::int32_t row, std::int32_t column) const;

    TProviderText FText;
    std::int32_t FColumnCount = 0;
};

}  // namespace tavrio
