/*
 * Throttles progress painting. SetProgress always stores the position and text and marks them
 * pending, but repaints only on the first call after Reset or once at least kRepaintIntervalMs has
 * passed since the last paint. Flush paints whatever is still pending. Paint copies the stored
 * state into whichever of the bar, message label and percent label are set.
 */
#include "ui/import/GUIProgressMonitor.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/Clock.h"
#include "ui/common/QtText.h"

namespace tavrio {

void TGUIProgressMonitor::SetMax(std::int32_t count) {
    FMax = count;
    if (FBar) {
        // A negative count is given to the bar as 0, while FMax keeps the negative value, so Paint
        // shows no percent.
        FBar->setMaximum(std::max(count, 0));
        FBar->update();
    }
}

void TGUIProgressMonitor::SetProgress(std::int32_t position, const std::string& text) {
    FPosition = position;
    FText = text;
    FPending = true;
    const std::int64_t now = SystemClock().TickCount();
    // A negative FLastPaint means nothing has been painted since Reset, so the first report is
    // painted at once.
    if (FLastPaint < 0 || now - FLastPaint >= kRepaintIntervalMs) {
        FLastPaint = now;
        Paint();
    }
}

void TGUIProgressMonitor::MarkStopped() {
    constexpr std::string_view kStopped = "Stopped: ";
    // The check stops a second call from adding the prefix twice.
    if (!std::string_view(FText).starts_with(kStopped)) {
        FText.insert(0, kStopped);
        FPending = true;
    }
}

void TGUIProgressMonitor::Flush() {
    if (FPending) {
        FLastPaint = SystemClock().TickCount();
        Paint();
    }
}

void TGUIProgressMonitor::Paint() {
    FPending = false;
    ++FPaints;
    if (FBar) {
        // Clamped, because the reported position can lie outside the bar's range, for example when
        // it arrives before SetMax.
        FBar->setValue(std::clamp(FPosition, FBar->minimum(), FBar->maximum()));
        FBar->update();
    }
    if (FMessage) {
        FMessage->setText(ToQString(FText));
        FMessage->update();
    }
    if (FMax > 0 && FPercent) {
        char percent[32];
        // Computed in 64 bits, so position times 100 cannot overflow int32; for example, 21 of 50
        // gives "42 %".
        std::snprintf(percent, sizeof(percent), "%.0f %%",
                      static_cast<double>(std::int64_t{FPosition} * 100) / FMax);
        FPercent->setText(QString::fromLatin1(percent));
        FPercent->update();
    }
}

void TGUIProgressMonitor::SetNotice(const std::string& text) {
    if (FNotice) {
        FNotice->setText(ToQString(text));
        FNotice->update();
    }
}

void TGUIProgressMonitor::Reset() {
    FPending = false;
    FLastPaint = -1;
    FPaints = 0;
    FPosition = 0;
    if (FBar) {
        FBar->setValue(0);
        FBar->update();
    }
    for (QLabel* label : {FMessage.data(), FPercent.data(), FNotice.data()}) {
        if (label) {
            label->clear();
            label->update();
        }
    }
}

}  // namespace tavrio
