/*
 * Parses one subcommand's arguments into named values and positional texts, and suggests the
 * nearest known name for a misspelled option or command. NearestName first looks for a known name
 * that contains the given text and falls back to edit distance. UnknownOption and the TOptions
 * constructor use it to build their error text. TOptions is filled only in its constructor, which
 * throws TUsageError at the first bad argument; afterwards its methods only read the map and the
 * list.
 */
#include "tools/cli/Options.h"

#include <algorithm>

#include "platform/EditDistance.h"

namespace tavrio::cli {

namespace {

// Strips every leading dash, so "--sheet" and "sheet" compare alike. A text made only of dashes
// becomes empty, and NearestName then suggests nothing.
std::string WithoutDashes(const std::string& name) {
    const std::size_t first = name.find_first_not_of('-');
    return first == std::string::npos ? std::string() : name.substr(first);
}

}  // namespace

std::string NearestName(const std::string& given, const std::vector<std::string>& known) {
    const std::string bare = WithoutDashes(given);
    if (bare.empty()) {
        return {};
    }
    // Texts shorter than three characters skip the containment test, because they would sit inside
    // too many names. The first known name in the given order that holds the text wins.
    if (bare.size() >= 3) {
        for (const std::string& name : known) {
            if (WithoutDashes(name).find(bare) != std::string::npos) {
                return name;
            }
        }
    }
    std::string best;
    // The limit is max(2, length/3) + 1 and the test below is strict. For "sesion" (6 characters)
    // the limit is 3, so 2 edits at most pass. Among equally near names the first one is kept.
    std::size_t bestDistance = std::max<std::size_t>(2, bare.size() / 3) + 1;
    for (const std::string& name : known) {
        const std::size_t distance = EditDistance(bare, WithoutDashes(name));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = name;
        }
    }
    return best;
}

std::string UnknownOption(const std::string& given, const std::vector<std::string>& known) {
    const std::string nearest = NearestName(given, known);
    return "unknown option '" + given + "'" +
           (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)");
}

std::string UsageHint(const std::string& command) {
    return "Run 'tavrio-cli " + command + " --help' for its options.\n";
}

TOptions::TOptions(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                   const std::set<std::string>& flags) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option's name holds no blank: "-- note" followed by SQL is a text, not an option.
        const bool blankInName = arg.find_first_of(" \t\r\n") < arg.find('=');
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0 || blankInName) {
            FPositional.push_back(arg);
            continue;
        }
        // The bare "--" passes every test above and ends option parsing; everything after it is
        // positional, even texts that start with "--".
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        const std::string name = option.substr(2);
        // A flag written with "=value" is not taken as a flag. Unless the same name also takes a
        // value, it falls through to the unknown-option error.
        if (flags.count(name) > 0 && equals == std::string::npos) {
            FValues[name] = "";
        } else if (valueOptions.count(name) > 0) {
            if (equals != std::string::npos) {
                FValues[name] = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // Takes the next argument as the value even when it starts with "--".
                FValues[name] = args[++i];
            } else {
                throw TUsageError("option --" + name + " needs a value");
            }
        } else if (name == "password") {
            throw TUsageError(
                "a password is never given on the command line: set TAVRIO_PASSWORD or let "
                "the command ask for it");
        } else {
            // The sets are sorted, so candidates come as value options, then flags, then --help.
            // That order decides which of two equally near names is suggested.
            std::vector<std::string> known;
            for (const std::string& n : valueOptions) {
                known.push_back("--" + n);
            }
            for (const std::string& n : flags) {
                known.push_back("--" + n);
            }
            known.push_back("--help");
            throw TUsageError(UnknownOption(option, known));
        }
    }
}

std::string TOptions::Value(const std::string& name) const {
    const auto found = FValues.find(name);
    return found == FValues.end() ? std::string() : found->second;
}

std::string TOptions::Required(const std::string& name) const {
    const std::string value = Value(name);
    // "--name=" given with an empty value is also reported as missing.
    if (value.empty()) {
        throw TUsageError("--" + name + " is missing");
    }
    return value;
}

}  // namespace tavrio::cli
