#pragma once

#include <memory>

#include "engine/Config.h"
#include "engine/DataLoader.h"
#include "engine/ImportJob.h"
#include "input/ExcelReader.h"
#include "platform/UiServices.h"
#include "ui/common/ChildWindow.h"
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
    // The last run ended by an error it raised (the loader's results may be an earlier run's).
    bool Raised = false;

    // Runs the import job and says how it ended. An error that ends the run is written to the
    // log (the view and the log file) and handed to the application's error handler. The
    // monitor and the log view show everything before it returns.
    TImportOutcome Execute(const TImportSettings& settings, TExcelReader& reader);
};

}  // namespace tavrio
