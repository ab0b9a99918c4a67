#include "platform/StopSignals.h"

#include <csignal>

namespace tavrio {

namespace {

volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void RequestStop(int) {
    gStopRequested = 1;
}

struct sigaction gPreviousInt;
struct sigaction gPreviousTerm;
int gDepth = 0;

void Install() {
    gStopRequested = 0;
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    // Calls waiting for the terminal or a lock go on; the run sees the flag between rows.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &gPreviousInt);
    sigaction(SIGTERM, &action, &gPreviousTerm);
}

}  // namespace

TStopSignals::TStopSignals() {
    if (gDepth++ == 0) {
        Install();
    }
}

void TStopSignals::InstallForProcess() {
    // One level that is never left.
    if (gDepth++ == 0) {
        Install();
    }
}

TStopSignals::~TStopSignals() {
    if (--gDepth > 0) {
        return;
    }
    sigaction(SIGINT, &gPreviousInt, nullptr);
    sigaction(SIGTERM, &gPreviousTerm, nullptr);
}

bool TStopSignals::Requested() {
    return gStopRequested != 0;
}

}  // namespace tavrio
