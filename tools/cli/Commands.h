#pragma once

#include <string>
#include <vector>

namespace tavrio::cli {

// Each subcommand takes the arguments after its name and returns the process exit status.
int DumpCommand(const std::vector<std::string>& args);
int CreateCommand(const std::vector<std::string>& args);
int QueryCommand(const std::vector<std::string>& args);
int RunCommand(const std::vector<std::string>& args);

}  // namespace tavrio::cli
