#pragma once

#include "input/ExcelObject.h"

namespace tavrio {

// The back end for every workbook whose extension is not exactly ".xlsx": reads the whole
// workbook into memory at Open and answers from memory.
class TNativeExcelObject : public TExcelObject {
public:
    TNativeExcelObject();
    ~TNativeExcelObject() override;

    void Open(const std::string& fileName) override;
};

}  // namespace tavrio
