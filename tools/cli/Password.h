#pragma once

#include <optional>
#include <string>

namespace tavrio::cli {

// The password from the environment variable TAVRIO_PASSWORD, when it is set.
std::optional<std::string> PasswordFromEnvironment();

// Asks for a password on the controlling terminal with echo off. Nothing when no terminal is
// attached (standard input is not a terminal or /dev/tty cannot be opened).
std::optional<std::string> PromptPassword(const std::string& prompt);

// Whether a provider's or server's message says the account name or password was refused (or
// that the server wants a password and was given none).
bool IsCredentialError(const std::string& message);

}  // namespace tavrio::cli
