#pragma once

#include <cstddef>

namespace tavrio {

// Asks the system to back the whole 2 MB pages that lie inside [data, data + bytes) with huge
// pages, so that filling a large buffer costs a few page faults rather than one per 4 KB. Only
// advice: nothing changes where the system does not follow it, and buffers under 4 MB are left
// alone (the first and last huge page would be mostly someone else's memory).
void AdviseHugePages(void* data, std::size_t bytes);

}  // namespace tavrio
