#pragma once

namespace tavrio {

// While an object of this class lives, Ctrl+C (SIGINT) and SIGTERM do not end the process: they
// set a flag that an unattended run reads between rows, so it stops cleanly, commits and logs.
// The handlers that were installed before come back when the object is destroyed. One at a time.
class TStopSignals {
public:
    TStopSignals();
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // Whether a stop signal arrived since the object was made.
    static bool Requested();
};

}  // namespace tavrio
