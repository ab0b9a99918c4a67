/*
 * Makes an unattended run speak only through a log. WriteBatchLine is the single outlet, with the
 * log file first and standard error as the fallback. TBatchServices routes messages, errors and
 * notices to it. Its constructor saves the current global services and installs itself, a headless
 * logon and cancelling dialog runners. Its destructor undoes this in reverse order, so it must
 * outlive everything that could show a window.
 */
#include "ui/shell/BatchServices.h"

#include <QDialog>
#include <cstdio>

#include "platform/LogLine.h"
#include "ui/common/Dialogs.h"

namespace tavrio {

void WriteBatchLine(const std::string& logFile, std::string_view text) {
    if (!logFile.empty()) {
        try {
            // On success the line is not also echoed to standard error.
            AppendLogLine(logFile, text);
            return;
        } catch (const std::exception& e) {
            // A failed write is reported, and then the line falls through to standard error below,
            // so the text is never lost.
            std::fprintf(stderr, "tavrio: %s\n", e.what());
        }
    }
    // The %.*s form is used because a string_view need not end with a NUL byte.
    std::fprintf(stderr, "tavrio: %.*s\n", static_cast<int>(text.size()), text.data());
}

TBatchServices::TBatchServices(std::string logFile)
    : FLogFile(std::move(logFile)),
      FPreviousMessageBox(&MessageBoxService()),
      FPreviousNotice(&ProviderNoticeService()),
      FPreviousLogon(&LogonDialogService()) {
    SetMessageBoxService(this);
    SetProviderNoticeService(this);
    SetLogonDialogService(&FNoLogon);
    // Each modal dialog returns Rejected at once, and each file dialog returns an empty optional,
    // which is read as cancelled.
    SetModalRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    SetFileDialogRunner([](const TFileDialogRequest&) { return std::optional<QString>(); });
}

TBatchServices::~TBatchServices() {
    // Empty runners restore the default behaviour; then the saved services go back in the reverse
    // order of installation.
    SetFileDialogRunner({});
    SetModalRunner({});
    SetLogonDialogService(FPreviousLogon);
    SetProviderNoticeService(FPreviousNotice);
    SetMessageBoxService(FPreviousMessageBox);
}

void TBatchServices::ShowMessage(std::string_view text) {
    WriteBatchLine(FLogFile, text);
}

void TBatchServices::ShowError(std::string_view caption, std::string_view text) {
    // Errors become one line in the form "caption: text".
    WriteBatchLine(FLogFile, std::string(caption) + ": " + std::string(text));
}

void TBatchServices::ShowNotice(std::string_view text) {
    WriteBatchLine(FLogFile, text);
}

}  // namespace tavrio
