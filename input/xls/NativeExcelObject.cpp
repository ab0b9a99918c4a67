#include "input/xls/NativeExcelObject.h"

#include "platform/Exception.h"

namespace tavrio {

TNativeExcelObject::TNativeExcelObject() = default;
TNativeExcelObject::~TNativeExcelObject() = default;

void TNativeExcelObject::Open(const std::string& fileName) {
    SheetNames.clear();
    ColumnNames.clear();
    FileName = fileName;
    throw TException("Cannot read \"" + fileName + "\": workbook reading is not available");
}

}  // namespace tavrio
