#pragma once

#include <cstdint>

#include "platform/UiServices.h"

class QWidget;

namespace tavrio {

// Message boxes as windows: one OK button, the application title as caption, over the active
// window.
class TQtMessageBox : public TMessageBox {
public:
    void ShowMessage(std::string_view text) override;
    void ShowError(std::string_view caption, std::string_view text) override;
};

// Lets Qt handle pending events during a run on the user-interface thread. The run loop calls
// it once per row; it reads the clock and hands control to Qt only when at least the interval
// has passed since the last time, so a fast import is not slowed by event processing while
// Stop, repaints and tab changes still arrive within a few hundredths of a second.
class TQtMessagePump : public TMessagePump {
public:
    explicit TQtMessagePump(std::int64_t intervalMs = 10) : FIntervalMs(intervalMs) {}
    void ProcessMessages() override;
    // Handles pending events now, whatever the interval.
    void ProcessNow();
    // The longest time between two passes that handled events, since the last Reset (for
    // measuring how responsive a run stays). Reset counts as a pass for the measure (a run calls
    // it where the event loop last ran, and ProcessNow where the event loop takes over again),
    // and the first call after it handles events whatever the interval.
    std::int64_t LongestGapMs() const { return FLongestGap; }
    void Reset();

private:
    void Handle(std::int64_t now);

    std::int64_t FIntervalMs;
    std::int64_t FLast = -1;
    std::int64_t FLongestGap = 0;
    bool FFirst = true;
};

// Installs the window versions of the core's message box and message pump (the provider notice
// and logon dialog are installed by their windows). Lives for the program's run.
void InstallQtServices();

}  // namespace tavrio
