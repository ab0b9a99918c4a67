#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <memory>

#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "input/ExcelReader.h"
#include "platform/UiServices.h"
#include "ui/import/GUIProgressMonitor.h"

namespace tavrio {

// The log memo of an import form as the run loop's log view; a memo that has been destroyed
// (its form closed during a run) is skipped.
class TMemoLogView : public TLogView {
public:
    void SetMemo(QPlainTextEdit* memo) { FMemo = memo; }
    void AppendLine(std::string_view text) override;
    void Clear() override;

private:
    QPointer<QPlainTextEdit> FMemo;
};

// What an import form's runs work with: the dialect, the row source, the run loop, the progress
// monitor and the log view. The form holds it, and a run in progress holds it too, so it stays
// valid until the run has returned even when the form is destroyed meanwhile.
struct TXlsLoadRun {
    TConfig Config;
    // Replaced when another workbook opens; a run keeps its own reference.
    std::shared_ptr<TExcelReader> Reader;
    TDataLoader Loader;
    TGUIProgressMonitor Monitor;
    TMemoLogView LogView;
    // The form has started to close (or is gone): a returning run touches nothing of it.
    bool Closing = false;
    bool StopRequested = false;
};

}  // namespace tavrio
