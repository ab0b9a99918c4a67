#include "input/xls/NumberFormatter.h"

#include <cstdio>

namespace tavrio {

struct TNumberFormatter::Cache {};

TNumberFormatter::TNumberFormatter(const TRegionalSettings& settings, bool date1904)
    : settings_(settings), date1904_(date1904), cache_(std::make_unique<Cache>()) {}

TNumberFormatter::~TNumberFormatter() = default;

std::u16string TNumberFormatter::Render(int, std::u16string_view, double value) {
    return General(value);
}

std::u16string TNumberFormatter::General(double value) const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::u16string out;
    for (const char* p = buffer; *p != '\0'; ++p) {
        out.push_back(static_cast<char16_t>(*p));
    }
    return out;
}

bool TNumberFormatter::IsDateTimeFormat(int formatIndex, std::u16string_view) {
    return (formatIndex >= 14 && formatIndex <= 22) || (formatIndex >= 45 && formatIndex <= 47);
}

const char16_t* BuiltInNumberFormat(int) { return nullptr; }

}  // namespace tavrio
