#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <string_view>

#include "platform/UiServices.h"

namespace tavrio {

// The log memo of an import window as the run loop's log view; a memo that has been destroyed
// (its window closed during a run) is skipped.
class TMemoLogView : public TLogView {
public:
    void SetMemo(QPlainTextEdit* memo) { FMemo = memo; }
    void AppendLine(std::string_view text) override;
    void Clear() override;

private:
    QPointer<QPlainTextEdit> FMemo;
};

}  // namespace tavrio
