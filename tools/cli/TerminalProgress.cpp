/*
 * Draws the latest progress text on standard error only when it is a terminal, rewriting one line
 * in place at most once per 250 ms; Finish erases that line, and the last text and notice stay
 * stored either way.
 */
#include "tools/cli/TerminalProgress.h"

#include <unistd.h>

#include <cstdio>

namespace tavrio::cli {

namespace {

constexpr std::chrono::milliseconds kInterval{250};

}  // namespace

TTerminalProgress::TTerminalProgress() : FTerminal(::isatty(STDERR_FILENO) != 0) {}

void TTerminalProgress::SetProgress(std::int32_t, const std::string& text) {
    // Stored before the terminal check, so LastText holds the newest text even when nothing is
    // drawn or the call is throttled.
    FLastText = text;
    if (!FTerminal) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first call after construction or Finish draws at once; later calls within the interval
    // are dropped.
    if (FShown && now - FLastShown < kInterval) {
        return;
    }
    FLastShown = now;
    FShown = true;
    // Carriage return goes back to the line's start and ESC [K erases the rest, so a shorter text
    // leaves no tail of the longer one before it.
    std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
    std::fflush(stderr);
}

void TTerminalProgress::Reset() {
    FLastText.clear();
    FNotice.clear();
}

void TTerminalProgress::Finish() {
    if (FTerminal && FShown) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        FShown = false;
    }
}

}  // namespace tavrio::cli
