/*
 * Trims code units up to U+0020 from both ends of a view, without copying, for 8-bit and 16-bit
 * text alike.
 */
#include "platform/TextTrim.h"

#include <cstdint>

namespace tavrio {

namespace {

template <typename Char>
std::basic_string_view<Char> TrimmedView(std::basic_string_view<Char> text) {
    // The unsigned cast keeps bytes from 0x80 up, which are negative as signed char, from counting
    // as blank.
    const auto blank = [](Char c) { return static_cast<std::uint32_t>(c) <= 0x20; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
    return TrimmedView(text);
}

std::u16string_view Trimmed(std::u16string_view text) {
    return TrimmedView(text);
}

}  // namespace tavrio
