#pragma once

#include "input/xlsx/PackageExcelBase.h"

namespace tavrio {

// The back end for spreadsheet packages that the native route takes (.XLSX in another letter
// case, .xlsm, .zip): it answers as the native back end does for binary workbooks. ColumnNames
// holds the unformatted texts of row 1; GetCellDisplayText renders numbers with the package's
// own number formats and its date system; logical values read TRUE and FALSE. A sheet without
// values still has one row and one column; a package without worksheets lists one empty sheet.
class TPackageExcelObject : public TPackageExcelBase {
public:
    TPackageExcelObject();
    explicit TPackageExcelObject(const TRegionalSettings& settings);
    ~TPackageExcelObject() override;

    void Open(const std::string& fileName) override;
    void SelectSheet(std::int32_t index) override;
    void CountAllRows() override;
    // Null for an absent cell; numbers as doubles, logical values as the integers 1 and 0,
    // texts and error values as text.
    TVariant GetCellValue(std::int32_t row, std::int32_t column) override;
    std::u16string GetCellText(std::int32_t row, std::int32_t column) override;
    std::u16string GetCellDisplayText(std::int32_t row, std::int32_t column) override;

protected:
    void ListSheets() override;
};

}  // namespace tavrio
