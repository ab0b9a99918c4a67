/*
 * Builds message text: Format sizes a printf result before writing it, and QuotedValue shortens
 * long values for quoting.
 */
#include "platform/StringFormat.h"

#include <cstdarg>
#include <cstdio>

namespace tavrio {

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The copy is spent on the sizing call because a va_list can be walked only once; a failed or
    // empty result gives "".
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (size > 0) {
        // One extra byte holds vsnprintf's terminating NUL, which the second resize drops.
        result.resize(static_cast<size_t>(size) + 1);
        std::vsnprintf(result.data(), result.size(), format, args);
        result.resize(static_cast<size_t>(size));
    }
    va_end(args);
    return result;
}

std::string QuotedValue(std::string_view value, std::size_t limit) {
    if (value.size() <= limit) {
        return "\"" + std::string(value) + "\"";
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
        --cut;  // a continuation byte: the character starts earlier
    }
    return "\"" + std::string(value.substr(0, cut)) + "...\" (" + std::to_string(value.size()) +
           " characters)";
}

}  // namespace tavrio
