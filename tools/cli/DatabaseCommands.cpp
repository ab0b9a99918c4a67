#include <cstdio>

#include "tools/cli/Commands.h"

namespace tavrio::cli {

int CreateCommand(const std::vector<std::string>&) {
    std::fputs("tavrio-cli create: not available in this build\n", stderr);
    return 2;
}

int QueryCommand(const std::vector<std::string>&) {
    std::fputs("tavrio-cli query: not available in this build\n", stderr);
    return 2;
}

}  // namespace tavrio::cli
