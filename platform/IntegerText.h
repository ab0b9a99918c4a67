#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrio {

// Reads a 32-bit signed integer written in decimal, or in hexadecimal after "$" or "0x" (either
// letter case), with an optional sign before it. The whole text must be the number: blanks or
// other characters around it, an empty text or a value outside the 32-bit range give nothing.
std::optional<std::int32_t> ParseInteger(std::string_view text);

}  // namespace tavrio
