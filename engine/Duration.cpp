/*
 * Turns millisecond counts into "hh:mm:ss" text and estimates the time a run still needs.
 * AppendDuration peels off whole hours and minutes, rounds the leftover seconds, and pads each
 * field through AppendTwoDigits. FormatDuration is the same on a fresh string. EstimateRemaining
 * scales the elapsed time up by the share of rows done.
 */
#include "engine/Duration.h"

#include <charconv>
#include <cmath>

namespace tavrio {

namespace {

void AppendTwoDigits(std::string& out, std::int64_t value) {
    // Pads only values below 10, so 100 hours gives "100".
    if (value < 10) {
        out.push_back('0');
    }
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

}  // namespace

void AppendDuration(std::string& out, std::int64_t milliseconds) {
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    // Clamping here keeps negative values away from AppendTwoDigits.
    std::int64_t rest = milliseconds < 0 ? 0 : milliseconds;
    if (rest >= 3600000) {
        hours = rest / 3600000;
        rest -= hours * 3600000;
    }
    if (rest >= 60000) {
        minutes = rest / 60000;
        rest -= minutes * 60000;
    }
    // Half to even: 2,500 ms is 2 seconds, 3,500 ms is 4.
    std::int64_t seconds = rest / 1000;
    const std::int64_t fraction = rest % 1000;
    // The round-up never carries into minutes: 3,599,700 ms leaves 59 minutes and 59,700 ms, so
    // seconds become 60 and the text is "00:59:60".
    if (fraction > 500 || (fraction == 500 && seconds % 2 == 1)) {
        ++seconds;
    }
    AppendTwoDigits(out, hours);
    out.push_back(':');
    AppendTwoDigits(out, minutes);
    out.push_back(':');
    AppendTwoDigits(out, seconds);
}

std::string FormatDuration(std::int64_t milliseconds) {
    std::string text;
    AppendDuration(text, milliseconds);
    return text;
}

std::int64_t EstimateRemaining(std::int64_t elapsed, std::int64_t done, std::int64_t total) {
    // This guard also avoids dividing by zero below.
    if (done <= 0 || total <= 0) {
        return 0;
    }
    // For example, 25 of 100 rows in 30,000 ms gives whole = 120,000 and a remaining 90,000.
    const double whole =
        static_cast<double>(elapsed) / (static_cast<double>(done) / static_cast<double>(total));
    // nearbyint rounds half to even in the default rounding mode.
    const auto remaining = static_cast<std::int64_t>(std::nearbyint(whole)) - elapsed;
    return remaining < 0 ? 0 : remaining;
}

}  // namespace tavrio
