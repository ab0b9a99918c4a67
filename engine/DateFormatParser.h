#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// The dialect's source of date formats for the mapping grid. The Access dialect offers none:
// it proposes no format, lists none and keys formats without a suffix, so dates reach the
// database as the cells' display texts.
class TDateFormatParser {
public:
    virtual ~TDateFormatParser() = default;

    // The format proposed for a column whose first data cell reads `sample`.
    virtual std::string GuessFormat(std::string_view sample) {
        (void)sample;
        return {};
    }
    // Appends the formats offered in the Date Format column's drop-down.
    virtual void FillFormats(std::vector<std::string>& formats) { (void)formats; }
    // The suffix added to a field name to key its date format in the DateFormats lists.
    virtual std::string GetKeySuffix(std::string_view fieldTypeCode) {
        (void)fieldTypeCode;
        return {};
    }

protected:
    // For dialects that keep a list of formats; unused by Access.
    std::vector<std::string> FFormats;
};

}  // namespace tavrio
