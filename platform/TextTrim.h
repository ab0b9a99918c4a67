#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// The text without blanks and control characters (bytes up to the space) at either end.
std::string Trimmed(std::string_view text);

}  // namespace tavrio
