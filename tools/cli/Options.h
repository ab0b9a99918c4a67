#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavrio::cli {

// The options of one subcommand: "--name VALUE" or "--name=VALUE" for the names that take a
// value, "--name" alone for flags, everything else positional ("--" ends the options).
class TOptions {
public:
    // Raises TException for an unknown option or a missing value.
    TOptions(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
             const std::set<std::string>& flags);

    bool Has(const std::string& name) const { return FValues.count(name) > 0; }
    // The value of an option; empty when it was not given.
    std::string Value(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return FPositional; }

private:
    std::map<std::string, std::string> FValues;
    std::vector<std::string> FPositional;
};

}  // namespace tavrio::cli
