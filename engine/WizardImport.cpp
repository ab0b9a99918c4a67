/*
 * Copies the session record's settings into the SQL builder and the Access writer, then makes a
 * data loader that joins the reader, writer, monitor and log view and runs it on the calling
 * thread. The loader exists only for the length of Run, and Stop reaches it through FLoader, so
 * IsRunning is true only while Run is under way.
 */
#include "engine/WizardImport.h"

#include "engine/AccessWriter.h"
#include "engine/DataLoader.h"
#include "engine/ExcelLoadConfig.h"
#include "engine/ImportJob.h"
#include "engine/ProgressMonitor.h"
#include "engine/SqlCreator.h"
#include "input/ExcelReader.h"
#include "platform/UiServices.h"

namespace tavrio {

TWizardImport::TWizardImport() = default;
TWizardImport::~TWizardImport() = default;

void TWizardImport::Run(const TExcelLoadConfig& session, TSqlCreator& creator,
                        TAccessWriter& writer, TExcelReader& reader, TProgressMonitor& monitor,
                        TLogView* logView) {
    // The check comes before the monitor is reset and the loader is made, so a refused key leaves
    // IsRunning false and the monitor untouched.
    CheckUpdateKey(session.Table, session.FieldNames, session.LoadType, session.UpdateKey);
    monitor.Reset();
    FLoader = std::make_unique<TDataLoader>();
    // Because this guard resets FLoader on every way out of Run, IsRunning reads false again and a
    // later Stop does nothing.
    struct TRelease {
        std::unique_ptr<TDataLoader>& Loader;
        ~TRelease() { Loader.reset(); }
    } release{FLoader};
    if (logView != nullptr) {
        logView->Clear();
    }

    creator.SetSchema(session.Schema);
    creator.SetTableName(session.Table);
    creator.SetFields(session.FieldNames);
    creator.SetFieldTypes(session.FieldTypes);
    creator.SetDateFormats(session.DateFormats);
    creator.SetLoadType(session.LoadType);
    creator.SetUpdateKey(session.UpdateKey);
    creator.SetNullIfs(session.NullIfs);
    writer.SetLoadType(session.LoadType);
    writer.SetFields(&session.FieldNames);
    writer.SetFieldTypes(&session.FieldTypes);
    writer.SetDateFormats(&session.DateFormats);
    writer.SetNullIfs(&session.NullIfs);

    FLoader->SetWriter(&writer);
    reader.SetHeader(session.Header);
    FLoader->SetReader(&reader);
    FLoader->SetSkipRows(session.SkipRows);
    FLoader->SetLoadRows(session.LoadRows);
    FLoader->SetColumns(session.Columns);
    FLoader->SetMonitor(&monitor);
    FLoader->SetMemo(logView);
    // Run is called after every setter, so the loader starts with its writer, reader, row limits,
    // columns, monitor and log view already in place.
    FLoader->Run();
}

void TWizardImport::Stop() {
    if (FLoader != nullptr) {
        FLoader->Stop();
    }
}

}  // namespace tavrio
