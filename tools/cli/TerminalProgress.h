#pragma once

#include <chrono>
#include <string>

#include "engine/ProgressMonitor.h"

namespace tavrio::cli {

// Shows a run's progress line on standard error a few times a second when it is a terminal,
// and keeps the last line and notice for the caller to print at the end.
class TTerminalProgress : public TProgressMonitor {
public:
    TTerminalProgress();

    void SetMax(std::int32_t count) override { (void)count; }
    void SetProgress(std::int32_t position, const std::string& text) override;
    void SetNotice(const std::string& text) override { FNotice = text; }
    void Reset() override;

    // Clears the progress line from the terminal.
    void Finish();
    const std::string& LastText() const { return FLastText; }
    const std::string& Notice() const { return FNotice; }

private:
    bool FTerminal;
    bool FShown = false;
    std::chrono::steady_clock::time_point FLastShown;
    std::string FLastText;
    std::string FNotice;
};

}  // namespace tavrio::cli
