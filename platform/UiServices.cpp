/*
 * Holds the process-wide UI service pointers and the headless objects they fall back to. Each
 * accessor returns the installed service or, when its pointer is null, a static headless object;
 * Set* only stores the pointer, which it does not own. Provider notices check a thread-local
 * override first, then the process-wide one. Headless messages and notices go to the configured
 * log file or, when there is none, to stderr.
 */
#include "platform/UiServices.h"

#include <cstdio>

#include "platform/HeadlessServices.h"
#include "platform/LogLine.h"

namespace tavrio {

namespace {

THeadlessMessageBox gHeadlessMessageBox;
THeadlessProviderNotice gHeadlessProviderNotice;
THeadlessLogonDialog gHeadlessLogonDialog;
THeadlessMessagePump gHeadlessMessagePump;
TMessageBox* gMessageBox = nullptr;
TProviderNotice* gProviderNotice = nullptr;
thread_local TProviderNotice* tThreadProviderNotice = nullptr;
TLogonDialog* gLogonDialog = nullptr;
TMessagePump* gMessagePump = nullptr;

void WriteHeadless(const std::string& logFile, std::string_view text) {
    // An empty log file name means no log: the text then goes to stderr after the application
    // title, as "Tavrio: text".
    if (!logFile.empty()) {
        AppendLogLine(logFile, text);
        return;
    }
    std::fprintf(stderr, "%s: %.*s\n", kApplicationTitle, static_cast<int>(text.size()),
                 text.data());
}

}  // namespace

void THeadlessMessageBox::ShowMessage(std::string_view text) {
    WriteHeadless(FLogFile, text);
}

void THeadlessProviderNotice::ShowNotice(std::string_view text) {
    WriteHeadless(FLogFile, text);
}

void TStreamLogView::AppendLine(std::string_view text) {
    // Writes exactly text.size() bytes, so no terminator is needed, and then one newline.
    std::fwrite(text.data(), 1, text.size(), FStream);
    std::fputc('\n', FStream);
}

TMessageBox& MessageBoxService() {
    return gMessageBox ? *gMessageBox : gHeadlessMessageBox;
}
void SetMessageBoxService(TMessageBox* service) {
    gMessageBox = service;
}

TProviderNotice& ProviderNoticeService() {
    if (tThreadProviderNotice != nullptr) {
        return *tThreadProviderNotice;
    }
    return gProviderNotice ? *gProviderNotice : gHeadlessProviderNotice;
}
void SetThreadProviderNoticeService(TProviderNotice* service) {
    tThreadProviderNotice = service;
}
void SetProviderNoticeService(TProviderNotice* service) {
    gProviderNotice = service;
}

TLogonDialog& LogonDialogService() {
    return gLogonDialog ? *gLogonDialog : gHeadlessLogonDialog;
}
void SetLogonDialogService(TLogonDialog* service) {
    gLogonDialog = service;
}

TMessagePump& MessagePumpService() {
    return gMessagePump ? *gMessagePump : gHeadlessMessagePump;
}
void SetMessagePumpService(TMessagePump* service) {
    gMessagePump = service;
}

void ShowMessage(std::string_view text) {
    MessageBoxService().ShowMessage(text);
}

}  // namespace tavrio
