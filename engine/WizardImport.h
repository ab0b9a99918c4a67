#pragma once

#include <memory>

namespace tavrio {

class TAccessWriter;
class TDataLoader;
class TExcelLoadConfig;
class TExcelReader;
class TLogView;
class TProgressMonitor;
class TSqlCreator;

// The import wizard's run: the session record's settings go into the builder and the database
// target that the main window's dialect made when the wizard started (the writer already holds
// the builder), and a loader made for the run drives them. No log file and no start or end
// lines are written.
class TWizardImport {
public:
    TWizardImport();
    ~TWizardImport();

    // Runs the import. The session, builder, writer, reader, monitor and log view belong to the
    // caller and must outlive the call; the builder and writer keep referring to the session's
    // lists afterwards. The loader is released when Run returns, also when it raises. An update
    // key that is not one of the session's fields is refused before the target opens.
    void Run(const TExcelLoadConfig& session, TSqlCreator& creator, TAccessWriter& writer,
             TExcelReader& reader, TProgressMonitor& monitor, TLogView* logView);
    // Stops the run before its next row; does nothing when no run holds a loader.
    void Stop();
    bool IsRunning() const { return FLoader != nullptr; }

private:
    std::unique_ptr<TDataLoader> FLoader;
};

}  // namespace tavrio
