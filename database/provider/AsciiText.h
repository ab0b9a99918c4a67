#pragma once

// Small helpers over ASCII text shared by the provider's readers of values.

#include <string_view>

namespace tavrio::ascii {

inline char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal but for the letter case of a to z.
inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

inline bool StartsWithText(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.size() >= prefix.size() &&
           SameText(text.substr(0, prefix.size()), prefix);
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace tavrio::ascii
