#pragma once

#include <string>

namespace tavrio {

// printf-style formatting into a std::string, for the fixed message templates of the program
// ("Error on reading record # %d, %.4X Offs: %.8X").
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tavrio
