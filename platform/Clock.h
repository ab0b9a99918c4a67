#pragma once

#include <cstdint>

namespace tavrio {

// The millisecond tick count used to time runs. Only differences between two readings mean
// anything. Tests install a clock of their own; everything else uses SystemClock().
class TClock {
public:
    virtual ~TClock() = default;
    virtual std::int64_t TickCount() = 0;
};

// Milliseconds of std::chrono::steady_clock: monotonic, never wraps.
class TSteadyClock : public TClock {
public:
    std::int64_t TickCount() override;
};

// The process-wide steady clock (lives as long as the program).
TClock& SystemClock();

}  // namespace tavrio
