#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/UiServices.h"

namespace tavrio::testing {

// Message boxes and provider notices kept for the test to read, installed while it lives; the
// services that were installed before come back afterwards.
class TCapturedMessages : public TMessageBox, public TProviderNotice {
public:
    TCapturedMessages()
        : FPreviousBox(&MessageBoxService()), FPreviousNotice(&ProviderNoticeService()) {
        SetMessageBoxService(this);
        SetProviderNoticeService(this);
    }
    ~TCapturedMessages() override {
        SetMessageBoxService(FPreviousBox);
        SetProviderNoticeService(FPreviousNotice);
    }
    TCapturedMessages(const TCapturedMessages&) = delete;
    TCapturedMessages& operator=(const TCapturedMessages&) = delete;

    void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
    void ShowError(std::string_view caption, std::string_view text) override {
        Errors.emplace_back(std::string(caption) + ": " + std::string(text));
    }
    void ShowNotice(std::string_view text) override { Notices.emplace_back(text); }

    std::vector<std::string> Messages;
    std::vector<std::string> Errors;
    std::vector<std::string> Notices;

private:
    TMessageBox* FPreviousBox;
    TProviderNotice* FPreviousNotice;
};

}  // namespace tavrio::testing
