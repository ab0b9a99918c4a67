#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tavrio {

// The null value of a variant (an absent cell, a NULL field).
struct TNull {
    bool operator==(const TNull&) const = default;
};

// A date and time as days since 30 December 1899, the fraction being the time of day.
struct TDateTime {
    double Days = 0;
    bool operator==(const TDateTime&) const = default;
};

// A value of a cell or a database field.
using TVariant =
    std::variant<TNull, bool, std::int64_t, double, std::u16string, TDateTime, std::vector<std::uint8_t>>;

inline bool IsNull(const TVariant& value) { return std::holds_alternative<TNull>(value); }

}  // namespace tavrio
