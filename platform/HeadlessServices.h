#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UiServices.h"

namespace tavrio {

// A message box without a display: the text goes to the log file when one is set (a batch run's
// log), else to standard error as "Tavrio: text". It is answered at once.
class THeadlessMessageBox : public TMessageBox {
public:
    void SetLogFile(std::string fileName) { FLogFile = std::move(fileName); }
    void ShowMessage(std::string_view text) override;

private:
    std::string FLogFile;
};

// The provider notice without a display: written like a headless message box.
class THeadlessProviderNotice : public TProviderNotice {
public:
    void SetLogFile(std::string fileName) { FLogFile = std::move(fileName); }
    void ShowNotice(std::string_view text) override;

private:
    std::string FLogFile;
};

// No logon dialog without a display: the connection is left as it was (a headless run logs on
// with parameters instead).
class THeadlessLogonDialog : public TLogonDialog {
public:
    void ShowLogon() override {}
};

// Nothing is pending without a user interface.
class THeadlessMessagePump : public TMessagePump {
public:
    void ProcessMessages() override {}
};

// A log view that writes each line to a stream (standard error unless told otherwise).
class TStreamLogView : public TLogView {
public:
    explicit TStreamLogView(std::FILE* stream = stderr) : FStream(stream) {}
    void AppendLine(std::string_view text) override;
    void Clear() override {}

private:
    std::FILE* FStream;
};

// A log view that keeps its lines, for callers that read them back afterwards.
class TMemoryLogView : public TLogView {
public:
    void AppendLine(std::string_view text) override { FLines.emplace_back(text); }
    void Clear() override { FLines.clear(); }
    const std::vector<std::string>& Lines() const { return FLines; }

private:
    std::vector<std::string> FLines;
};

}  // namespace tavrio
