#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <cstdint>

#include "engine/ProgressMonitor.h"

namespace tavrio {

// The progress display of an import window: a progress bar, the message label (rows done,
// elapsed and remaining time), the red notice label and the percent label ("42 %").
//
// The run loop reports every row; repainting every row would cost more than the import, so
// progress is repainted at most about 30 times a second and the state in between is kept until
// the next paint or Flush (the owner flushes when the run returns, so the final state is always
// shown). Max, notices and Reset are shown at once. The controls are not owned; a control that
// has been destroyed (its window closed during a run) is skipped.
class TGUIProgressMonitor : public TProgressMonitor {
public:
    // The shortest time between two progress repaints.
    static constexpr std::int64_t kRepaintIntervalMs = 33;

    void SetProgressBar(QProgressBar* bar) { FBar = bar; }
    void SetMessageLabel(QLabel* label) { FMessage = label; }
    void SetNoticeLabel(QLabel* label) { FNotice = label; }
    void SetPercentLabel(QLabel* label) { FPercent = label; }

    void SetMax(std::int32_t count) override;
    void SetProgress(std::int32_t position, const std::string& text) override;
    void SetNotice(const std::string& text) override;
    void Reset() override;
    // Shows the last reported progress now, if it has not been shown.
    void Flush();
    // The run was stopped by the user: its final line (the rows kept) starts with "Stopped: ".
    // The bar keeps its position. Shown at the next Flush.
    void MarkStopped();
    // How many times progress was painted since the last Reset.
    int PaintCount() const { return FPaints; }

private:
    void Paint();

    QPointer<QProgressBar> FBar;
    QPointer<QLabel> FMessage;
    QPointer<QLabel> FNotice;
    QPointer<QLabel> FPercent;
    std::int32_t FMax = 0;
    std::int32_t FPosition = 0;
    std::string FText;
    bool FPending = false;
    std::int64_t FLastPaint = -1;
    int FPaints = 0;
};

}  // namespace tavrio
