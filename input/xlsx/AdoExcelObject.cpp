/*
 * Opening clears the sheet and column lists and records the file name, then always raises an
 * exception saying package reading is not available.
 */
#include "input/xlsx/AdoExcelObject.h"

#include "platform/Exception.h"

namespace tavrio {

TAdoExcelObject::TAdoExcelObject() = default;
TAdoExcelObject::~TAdoExcelObject() = default;

void TAdoExcelObject::Open(const std::string& fileName) {
    SheetNames.clear();
    ColumnNames.clear();
    FileName = fileName;
    throw TException("Cannot read \"" + fileName + "\": package reading is not available");
}

}  // namespace tavrio
