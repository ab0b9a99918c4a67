#pragma once

#include <string_view>

namespace tavrio {

// The text without blanks and control characters (code units up to the space) at either end.
std::string_view Trimmed(std::string_view text);
std::u16string_view Trimmed(std::u16string_view text);

}  // namespace tavrio
