#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrio {

// printf-style formatting into a std::string, for the fixed message templates of the program
// ("Error on reading record # %d, %.4X Offs: %.8X").
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A value quoted for a message: whole when it is short, else its first `limit` bytes (never
// cutting a UTF-8 character), "..." and its length, so a huge value read from a file does not
// make a huge message.
std::string QuotedValue(std::string_view value, std::size_t limit = 80);

}  // namespace tavrio
