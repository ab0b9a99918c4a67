/*
 * Advises huge pages only for the whole 2 MB pages inside a buffer.
 */
#include "platform/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace tavrio {

void AdviseHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (data == nullptr || bytes < 2 * kHuge) {
        return;
    }
    // Begin rounds up and end rounds down: 5 MB at 1 MB yields 2 MB to 6 MB.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

}  // namespace tavrio
