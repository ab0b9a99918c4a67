/*
 * Routes the command line's message boxes and provider notices to standard error and an optional
 * log file, and logs a data operator on with a password from the environment or a terminal prompt.
 * InstallCommandLineServices points both shared services at the one file-scope object, so it has
 * to run before any code raises a message. LogonDatabase builds the logon parameters once and
 * gives WithPassword a closure that only rewrites the password before each attempt. A retry
 * therefore reuses the same database and user.
 */
#include "tools/cli/Logon.h"

#include <cstdio>
#include <functional>

#include "database/DataOperator.h"
#include "database/postgres/PgConninfo.h"
#include "platform/Exception.h"
#include "platform/LogLine.h"
#include "platform/RegionalSettings.h"
#include "platform/UiServices.h"
#include "tools/cli/Password.h"

namespace tavrio::cli {

namespace {

// One object serves both interfaces, so message boxes and notices share the same prefix and log
// file.
class TCommandLineMessages : public TMessageBox, public TProviderNotice {
public:
    void ShowMessage(std::string_view text) override { Write(text); }
    void ShowNotice(std::string_view text) override { Write(text); }

    std::string LogFile;

private:
    void Write(std::string_view text) {
        std::fprintf(stderr, "tavrio-cli: %.*s\n", static_cast<int>(text.size()), text.data());
        // An empty LogFile means standard error only.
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

void WithPassword(const std::string& shown, bool server,
                  const std::function<void(const std::string& password)>& logon) {
    // Read once. Whether the variable is set at all, even to an empty text, decides below whether
    // a refusal may lead to a prompt.
    const std::optional<std::string> fromEnvironment = PasswordFromEnvironment();
    try {
        logon(fromEnvironment.value_or(""));
        return;
    } catch (const std::exception& e) {
        // A refusal of a password that came from the environment is final, and so is any error
        // that is not about credentials. Only an unset variable together with a credential refusal
        // falls through to the prompt.
        if (fromEnvironment || !IsCredentialError(e.what())) {
            throw;
        }
    }
    const std::optional<std::string> typed = PromptPassword("Password for " + shown + ": ");
    if (!typed) {
        // With no terminal, a file gets no second attempt and the account message below is raised
        // directly.
        if (server) {
            logon("");  // raises the server's refusal again
        }
        throw TException(
            "Not a valid account name or password. (set TAVRIO_PASSWORD or run "
            "on a terminal to be asked)");
    }
    logon(*typed);
}

void LogonDatabase(TDataOperator& dataOperator, const std::string& fileName,
                   const std::string& user) {
    const bool server = IsServerDatabase(fileName);
    if (server && !user.empty()) {
        throw TException(
            "Give the user in the server's address (postgresql://USER@HOST:PORT/DATABASE), not "
            "with --user.");
    }
    dataOperator.Connection().SetRegionalSettings(TRegionalSettings::User());
    TNameValueList params;
    params.SetValue("database", fileName);
    params.SetValue("username", user);
    // A server's address is shown through RedactedConninfo in the prompt, while the closure still
    // logs on with the full fileName.
    WithPassword(server ? RedactedConninfo(fileName) : fileName, server,
                 [&](const std::string& password) {
                     params.SetValue("password", password);
                     dataOperator.LogonWithParams(params);
                 });
}

}  // namespace tavrio::cli
