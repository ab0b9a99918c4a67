/*
 * Reads the steady clock as whole milliseconds and serves one process-wide instance.
 */
#include "platform/Clock.h"

#include <chrono>

namespace tavrio {

std::int64_t TSteadyClock::TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

TClock& SystemClock() {
    static TSteadyClock clock;
    return clock;
}

}  // namespace tavrio
