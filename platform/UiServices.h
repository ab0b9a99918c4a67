#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// What the core asks of the user interface. ui/ implements these with windows; headless runs
// (command-line tool, tests, benchmarks) use the versions in HeadlessServices.h. The core never
// shows anything except through them.

// The caption of every message box.
inline constexpr const char* kApplicationTitle = "Tavrio";

// A multi-line log view of a window: the run log of an import form or wizard page.
class TLogView {
public:
    virtual ~TLogView() = default;
    // Appends the text as a new line (an empty text gives an empty line).
    virtual void AppendLine(std::string_view text) = 0;
    virtual void Clear() = 0;
};

// Lets the user interface handle what is pending (clicks, repaints) during a long operation
// that runs on its thread. Called once per row by the run loop.
class TMessagePump {
public:
    virtual ~TMessagePump() = default;
    virtual void ProcessMessages() = 0;
};

// A message box with one OK button and the application title as caption. Returns when the
// user has answered it.
class TMessageBox {
public:
    virtual ~TMessageBox() = default;
    virtual void ShowMessage(std::string_view text) = 0;
    // A message box with an error icon and a caption of its own (the main window's "System
    // Error"); a box without icons shows it as a plain message.
    virtual void ShowError(std::string_view caption, std::string_view text) {
        static_cast<void>(caption);
        ShowMessage(text);
    }
};

// The provider notice: a provider's error text with the hint to install its redistributable.
class TProviderNotice {
public:
    virtual ~TProviderNotice() = default;
    virtual void ShowNotice(std::string_view text) = 0;
};

// The logon dialog: lets the user open an existing database or create one and open it, on the
// data operator's connection. Returns when the dialog has closed (after a successful open or a
// cancel); the caller then asks the connection whether it is open.
class TLogonDialog {
public:
    virtual ~TLogonDialog() = default;
    virtual void ShowLogon() = 0;
};

// The process-wide services. Each starts as its headless version; Set* installs another (the
// caller keeps it alive while installed) and nullptr restores the headless one.
TMessageBox& MessageBoxService();
void SetMessageBoxService(TMessageBox* service);
TProviderNotice& ProviderNoticeService();
void SetProviderNoticeService(TProviderNotice* service);
// The provider notice of the calling thread only, before the program's (null: the program's). A
// thread that reads files for a window collects its notices so the window shows them.
void SetThreadProviderNoticeService(TProviderNotice* service);
TLogonDialog& LogonDialogService();
void SetLogonDialogService(TLogonDialog* service);
TMessagePump& MessagePumpService();
void SetMessagePumpService(TMessagePump* service);

// Shorthand for MessageBoxService().ShowMessage(text).
void ShowMessage(std::string_view text);

}  // namespace tavrio
