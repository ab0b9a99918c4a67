#pragma once

#include <string>
#include <string_view>

#include "platform/HeadlessServices.h"
#include "platform/UiServices.h"

namespace tavrio {

// Appends a time-stamped line to a batch run's log file; with no log file named, or when the
// file cannot be written, the line goes to standard error as "tavrio: text" instead. Never
// raises.
void WriteBatchLine(const std::string& logFile, std::string_view text);

// What an unattended run installs while it lives, so it never waits on a window: message boxes
// and provider notices are written with WriteBatchLine and answered at once; every modal dialog
// (ExecModal) is answered with Cancel and every file dialog (AskFileName) is cancelled; the
// logon dialog shows nothing. The previous services are put back when it ends.
class TBatchServices : public TMessageBox, public TProviderNotice {
public:
    explicit TBatchServices(std::string logFile);
    ~TBatchServices() override;
    TBatchServices(const TBatchServices&) = delete;
    TBatchServices& operator=(const TBatchServices&) = delete;

    void ShowMessage(std::string_view text) override;
    void ShowError(std::string_view caption, std::string_view text) override;
    void ShowNotice(std::string_view text) override;

private:
    std::string FLogFile;
    THeadlessLogonDialog FNoLogon;
    TMessageBox* FPreviousMessageBox;
    TProviderNotice* FPreviousNotice;
    TLogonDialog* FPreviousLogon;
};

}  // namespace tavrio
