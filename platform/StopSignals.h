#pragma once

namespace tavrio {

// While an object of this class lives, Ctrl+C (SIGINT) and SIGTERM do not end the process: they
// set a flag that an unattended run reads between rows, so it stops cleanly, commits and logs.
// The handlers that were installed before come back when the last such object is destroyed:
// objects nest, so a batch program can cover its whole run (logon, run, final output) and the run
// its own part.
class TStopSignals {
public:
    TStopSignals();
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // For a batch program: the handlers stay for the rest of the process, its exit included (a
    // signal that comes while the database closes at exit must not kill it then).
    static void InstallForProcess();

    // Whether a stop signal arrived since the outermost object was made.
    static bool Requested();
};

}  // namespace tavrio
