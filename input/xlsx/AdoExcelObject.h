#pragma once

#include "input/ExcelObject.h"

namespace tavrio {

// The back end for workbooks named *.xlsx: reads the package's sheets as the spreadsheet
// provider would (names with "$", row 1 as data, cell texts in the provider's style).
class TAdoExcelObject : public TExcelObject {
public:
    TAdoExcelObject();
    ~TAdoExcelObject() override;

    void Open(const std::string& fileName) override;
};

}  // namespace tavrio
