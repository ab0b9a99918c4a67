#include "tools/cli/Options.h"

#include "platform/Exception.h"

namespace tavrio::cli {

TOptions::TOptions(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                   const std::set<std::string>& flags) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            FPositional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name =
            arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        if (flags.count(name) > 0 && equals == std::string::npos) {
            FValues[name] = "";
        } else if (valueOptions.count(name) > 0) {
            if (equals != std::string::npos) {
                FValues[name] = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                FValues[name] = args[++i];
            } else {
                throw TException("option --" + name + " needs a value");
            }
        } else if (name == "password") {
            throw TException(
                "a password is never given on the command line: set TAVRIO_PASSWORD or let "
                "the command ask for it");
        } else {
            throw TException("unknown option " + arg.substr(0, equals));
        }
    }
}

std::string TOptions::Value(const std::string& name) const {
    const auto found = FValues.find(name);
    return found == FValues.end() ? std::string() : found->second;
}

}  // namespace tavrio::cli
