#pragma once

#include <string>

namespace tavrio {
class TDataOperator;
}

namespace tavrio::cli {

// Logs the data operator on to a database file. The password comes from TAVRIO_PASSWORD or,
// when the database refuses the empty one and a terminal is attached, from a prompt. Raises
// TException with the provider's message (which never holds the password).
void LogonDatabase(TDataOperator& dataOperator, const std::string& fileName,
                   const std::string& user);

// Message boxes and provider notices of a command-line run: "tavrio-cli: text" on standard
// error, or appended to the run's log file when one is set.
void InstallCommandLineServices(const std::string& logFile = "");

}  // namespace tavrio::cli
