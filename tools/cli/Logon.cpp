#include "tools/cli/Logon.h"

#include <cstdio>

#include "database/DataOperator.h"
#include "platform/Exception.h"
#include "platform/LogLine.h"
#include "platform/RegionalSettings.h"
#include "platform/UiServices.h"
#include "tools/cli/Password.h"

namespace tavrio::cli {

namespace {

class TCommandLineMessages : public TMessageBox, public TProviderNotice {
public:
    void ShowMessage(std::string_view text) override { Write(text); }
    void ShowNotice(std::string_view text) override { Write(text); }

    std::string LogFile;

private:
    void Write(std::string_view text) {
        std::fprintf(stderr, "tavrio-cli: %.*s\n", static_cast<int>(text.size()), text.data());
        if (!LogFile.empty()) {
            AppendLogLine(LogFile, text);
        }
    }
};

TCommandLineMessages gMessages;

}  // namespace

void InstallCommandLineServices(const std::string& logFile) {
    gMessages.LogFile = logFile;
    SetMessageBoxService(&gMessages);
    SetProviderNoticeService(&gMessages);
}

void LogonDatabase(TDataOperator& dataOperator, const std::string& fileName,
                   const std::string& user) {
    dataOperator.Connection().SetRegionalSettings(TRegionalSettings::User());
    const std::optional<std::string> fromEnvironment = PasswordFromEnvironment();
    TNameValueList params;
    params.SetValue("database", fileName);
    params.SetValue("username", user);
    params.SetValue("password", fromEnvironment.value_or(""));
    try {
        dataOperator.LogonWithParams(params);
        return;
    } catch (const std::exception& e) {
        if (fromEnvironment || !IsCredentialError(e.what())) {
            throw;
        }
    }
    const std::optional<std::string> typed = PromptPassword("Password for " + fileName + ": ");
    if (!typed) {
        throw TException(
            "Not a valid account name or password. (set TAVRIO_PASSWORD or run "
            "on a terminal to be asked)");
    }
    params.SetValue("password", *typed);
    dataOperator.LogonWithParams(params);
}

}  // namespace tavrio::cli
