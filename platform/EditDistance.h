#pragma once

#include <cstddef>
#include <string_view>

namespace tavrio {

// How many single-character insertions, deletions and substitutions turn a into b, ignoring the
// letter case of ASCII letters. Used to suggest the known name nearest to a mistyped one.
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace tavrio
