#pragma once

#include <cstdint>
#include <string>

namespace tavrio {

// "hh:mm:ss" of a duration in milliseconds: whole hours, whole minutes of the rest, and the
// seconds of what remains rounded half to even, each at least two digits. So 59,600 ms reads
// 00:00:60 and hours take three digits from 100 on. A negative duration reads 00:00:00.
std::string FormatDuration(std::int64_t milliseconds);

// The same text appended to `out`, without allocating when `out` has room (the run loop calls
// this for every row).
void AppendDuration(std::string& out, std::int64_t milliseconds);

// Milliseconds still to go when `done` of `total` rows took `elapsed` ms:
// round(elapsed / (done / total)) - elapsed, rounded half to even. Never negative; 0 when
// total or done is 0 or less.
std::int64_t EstimateRemaining(std::int64_t elapsed, std::int64_t done, std::int64_t total);

}  // namespace tavrio
