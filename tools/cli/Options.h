#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrio::cli {

// Arguments that make no sense; the message says which (the missing option by name, the
// nearest known option for an unknown one). The command exits with status 2.
class TUsageError : public std::runtime_error {
public:
    explicit TUsageError(const std::string& message) : std::runtime_error(message) {}
};

// The known name nearest to `given`, or empty when none is near enough to be a likely slip: a
// known name that holds `given` whole (--header -> --skip-header), else the one fewest edits
// away, at most a third of its length (and at least two edits) off.
std::string NearestName(const std::string& given, const std::vector<std::string>& known);

// "unknown option '--sesion' (did you mean --session?)", the hint left out when none is near.
// `known` holds the option names with their dashes.
std::string UnknownOption(const std::string& given, const std::vector<std::string>& known);

// The line that follows a usage error: "Run 'tavrio-cli COMMAND --help' for its options.", LF.
std::string UsageHint(const std::string& command);

// The options of one subcommand: "--name VALUE" or "--name=VALUE" for the names that take a
// value, "--name" alone for flags, everything else positional ("--" ends the options).
class TOptions {
public:
    // Raises TUsageError for an unknown option or a missing value.
    TOptions(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
             const std::set<std::string>& flags);

    bool Has(const std::string& name) const { return FValues.count(name) > 0; }
    // The value of an option; empty when it was not given.
    std::string Value(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return FPositional; }

    // Raises TUsageError "--NAME is missing" when the option was not given or is empty.
    std::string Required(const std::string& name) const;

private:
    std::map<std::string, std::string> FValues;
    std::vector<std::string> FPositional;
};

}  // namespace tavrio::cli
