/*
 * Parses an optional sign, a base prefix and the digits in one pass, checking the range as it
 * goes.
 */
#include "platform/IntegerText.h"

namespace tavrio {

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    bool negative = false;
    // Only one sign is taken, so "+-5" fails at the second sign as a non-digit.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
        // Any magnitude above 32 bits fails at once, so the 64-bit accumulator never overflows;
        // decimal values are range-checked again after the sign is applied.
        if (value > 0xFFFFFFFFLL) {
            return std::nullopt;
        }
    }
    if (base == 16) {
        // Hexadecimal spells the 32-bit pattern: $FFFFFFFF is -1.
        auto bits = static_cast<std::uint32_t>(value);
        auto result = static_cast<std::int32_t>(bits);
        // A minus negates the bit pattern: "-$1" gives 0xFFFFFFFF, which is -1, and "-$FFFFFFFF"
        // gives 1.
        return negative ? static_cast<std::int32_t>(0u - bits) : result;
    }
    if (negative) {
        value = -value;
    }
    // "-2147483648" passes here while "2147483648" fails.
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace tavrio
