/*
 * Holds the back ends' shared default answers: the kind of a cell, worked out from its value, and
 * a header guess made from the column names.
 */
#include "input/ExcelObject.h"

namespace tavrio {

TCellContent TExcelObject::GetCellContent(std::int32_t row, std::int32_t column) {
    const TVariant value = GetCellValue(row, column);
    if (IsNull(value)) {
        return TCellContent::Empty;
    }
    if (std::holds_alternative<bool>(value)) {
        return TCellContent::Logical;
    }
    if (std::holds_alternative<std::u16string>(value)) {
        return TCellContent::Text;
    }
    // A byte-vector value counts as Empty rather than Text or Number.
    if (std::holds_alternative<std::vector<std::uint8_t>>(value)) {
        return TCellContent::Empty;
    }
    // Everything left, numbers and dates among them, is Number, so this default never answers
    // Error.
    return TCellContent::Number;
}

bool TExcelObject::LooksLikeHeader() const {
    for (const std::string& name : ColumnNames) {
        for (const char* suffix : {"ID", "NAME", "DATE"}) {
            const std::string_view s(suffix);
            // The match is a case-sensitive suffix test: "CUSTOMERID" matches and "CustomerId"
            // does not. Names shorter than the suffix are skipped.
            if (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace tavrio
