#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UiServices.h"

namespace tavrio {

// The log memo of an import window as the run loop's log view; a memo that has been destroyed
// (its window closed during a run) is skipped.
//
// Lines reach the memo in batches, at most every tenth of a second (a line after a quiet spell
// at once, the rest of a burst when the tenth is over), since a memo that takes each line on its
// own makes a run whose rows fail by the thousand crawl.
//
// When lines come faster than anyone reads them (more than kFloodLines in one batch), the memo
// follows only the latest kFloodLines while the run goes on; when the run has ended (Finish) it
// shows the first kHeadLines and the last kTailLines of the run with a line between them that
// counts the lines left out (a log file keeps every line). Otherwise every line stays, as far as
// the memo's maximum block count allows.
class TMemoLogView : public TLogView {
public:
    static constexpr std::chrono::milliseconds kBatchInterval{100};
    static constexpr std::size_t kFloodLines = 200;
    static constexpr std::size_t kHeadLines = 5000;
    static constexpr std::size_t kTailLines = 20000;

    TMemoLogView();

    // Not owned; the memo's undo history is switched off.
    void SetMemo(QPlainTextEdit* memo);
    void AppendLine(std::string_view text) override;
    void Clear() override;
    // Shows the lines not yet shown (during a flood, the latest of them).
    void Flush();
    // The run has ended: shows what the memo keeps of it.
    void Finish();

private:
    void ScrollToEnd();

    QPointer<QPlainTextEdit> FMemo;
    // Lines not yet shown, oldest first.
    std::vector<std::string> FPending;
    // What a flood keeps: the first lines, the last lines, and how many fell between them.
    std::vector<std::string> FHead;
    std::deque<std::string> FTail;
    std::size_t FLeftOut = 0;
    bool FFlooding = false;
    std::chrono::steady_clock::time_point FLastShown;
    QTimer FTimer;
};

}  // namespace tavrio
