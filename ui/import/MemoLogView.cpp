/*
 * Feeds log lines into a plain text memo in timed batches. AppendLine queues each line and files
 * it in the head or tail store, then either flushes at once or arms a single-shot timer whose
 * timeout flushes. Flush appends the batch, or, once any batch has passed the flood limit,
 * replaces the memo text with the batch's latest lines from then on. Finish ends a run and
 * rebuilds a flooded memo from the head, a count of lines left out and the tail; Clear resets
 * every store.
 */
#include "ui/import/MemoLogView.h"

#include <QScrollBar>

#include "ui/common/QtText.h"

namespace tavrio {

namespace {

// A line feed goes before each line except the first when text starts empty: empty text and lines
// {a, b} from 0 give "a\nb".
template <typename TLines>
void AppendJoined(std::string& text, const TLines& lines, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (!text.empty() || i > from) {
            text += '\n';
        }
        text += lines[i];
    }
}

}  // namespace

TMemoLogView::TMemoLogView() {
    FTimer.setSingleShot(true);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Flush(); });
}

void TMemoLogView::SetMemo(QPlainTextEdit* memo) {
    FMemo = memo;
    if (FMemo) {
        // A log is never edited: no undo history to keep for every line.
        FMemo->setUndoRedoEnabled(false);
    }
}

void TMemoLogView::AppendLine(std::string_view text) {
    if (!FMemo) {
        return;
    }
    FPending.emplace_back(text);
    if (FHead.size() < kHeadLines) {
        FHead.emplace_back(text);
    } else {
        FTail.emplace_back(text);
        // The tail keeps at most kTailLines; each line pushed out of it counts toward the gap
        // Finish reports.
        if (FTail.size() > kTailLines) {
            FTail.pop_front();
            ++FLeftOut;
        }
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastShown >= kBatchInterval) {
        Flush();
    } else if (!FTimer.isActive()) {
        FTimer.start(kBatchInterval);
    }
}

void TMemoLogView::ScrollToEnd() {
    FMemo->verticalScrollBar()->setValue(FMemo->verticalScrollBar()->maximum());
}

void TMemoLogView::Flush() {
    FTimer.stop();
    FLastShown = std::chrono::steady_clock::now();
    if (!FMemo || FPending.empty()) {
        FPending.clear();
        return;
    }
    std::string text;
    // Flooding, once set, lasts until Finish or Clear: a batch of 250 lines shows only its last
    // 200, and later batches keep replacing the text.
    if (FFlooding || FPending.size() > kFloodLines) {
        FFlooding = true;
        AppendJoined(text, FPending, FPending.size() - std::min(FPending.size(), kFloodLines));
        FMemo->setPlainText(ToQString(text));
        ScrollToEnd();
    } else {
        // One paragraph per line: the memo splits the text at its line feeds.
        AppendJoined(text, FPending, 0);
        FMemo->appendPlainText(ToQString(text));
    }
    FPending.clear();
}

void TMemoLogView::Finish() {
    if (!FFlooding) {
        Flush();
        return;
    }
    FTimer.stop();
    FPending.clear();
    FFlooding = false;
    if (!FMemo) {
        return;
    }
    std::string text;
    AppendJoined(text, FHead, 0);
    if (FLeftOut > 0) {
        text += "\n... " + std::to_string(FLeftOut) +
                " lines are not shown here; a log file keeps every line ...";
    }
    AppendJoined(text, FTail, 0);
    FMemo->setPlainText(ToQString(text));
    ScrollToEnd();
}

void TMemoLogView::Clear() {
    FTimer.stop();
    FPending.clear();
    FHead.clear();
    FTail.clear();
    FLeftOut = 0;
    FFlooding = false;
    if (FMemo) {
        FMemo->clear();
    }
}

}  // namespace tavrio
