#pragma once

// Small helpers over ASCII text shared by the provider's readers of values.

#include <string_view>

#include "platform/NameValueList.h"

namespace tavrio::ascii {

inline bool StartsWithText(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.size() >= prefix.size() &&
           SameTextAscii(text.substr(0, prefix.size()), prefix);
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace tavrio::ascii
