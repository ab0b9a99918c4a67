#pragma once

#include <memory>

#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "input/ExcelReader.h"
#include "platform/UiServices.h"
#include "ui/import/GUIProgressMonitor.h"
#include "ui/import/MemoLogView.h"

namespace tavrio {

// What an import form's runs work with: the dialect, the run loop, the progress
// monitor and the log view. The form holds it, and a run in progress holds it too, so it stays
// valid until the run has returned even when the form is destroyed meanwhile.
struct TXlsLoadRun {
    explicit TXlsLoadRun(TDataOperator& data) : Config(data) {}

    TConfig Config;
    TDataLoader Loader;
    TGUIProgressMonitor Monitor;
    TMemoLogView LogView;
    // The form has started to close (or is gone): a returning run touches nothing of it.
    bool Closing = false;
    bool StopRequested = false;
};

}  // namespace tavrio
