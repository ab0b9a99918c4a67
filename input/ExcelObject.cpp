#include "input/ExcelObject.h"

namespace tavrio {

bool TExcelObject::LooksLikeHeader() const {
    for (const std::string& name : ColumnNames) {
        for (const char* suffix : {"ID", "NAME", "DATE"}) {
            const std::string_view s(suffix);
            if (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace tavrio
