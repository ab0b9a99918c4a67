#pragma once

#include <functional>
#include <string>

namespace tavrio {
class TDataOperator;
}

namespace tavrio::cli {

// Logs the data operator on to a database file or a PostgreSQL server (fileName a server's
// address; the user then goes in the address, and a --user raises). The password comes from
// TAVRIO_PASSWORD, for a server also libpq's own sources, or, when the database refuses the
// logon for want of it and a terminal is attached, from a prompt. Raises TException with the
// provider's or server's message (which never holds the password).
void LogonDatabase(TDataOperator& dataOperator, const std::string& fileName,
                   const std::string& user);

// Runs `logon` with the password of TAVRIO_PASSWORD (empty when unset, which leaves a server to
// libpq's own sources); when that is refused for want of the right password, the environment
// gave none and a terminal is attached, asks "Password for <shown>: " and runs it again. Without
// a terminal the refusal raises: the server's own, or for a file the account message.
void WithPassword(const std::string& shown, bool server,
                  const std::function<void(const std::string& password)>& logon);

// Message boxes and provider notices of a command-line run: "tavrio-cli: text" on standard
// error, or appended to the run's log file when one is set.
void InstallCommandLineServices(const std::string& logFile = "");

}  // namespace tavrio::cli
