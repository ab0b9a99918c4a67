#include <cstdio>

#include "tools/cli/Commands.h"

namespace tavrio::cli {

int RunCommand(const std::vector<std::string>&) {
    std::fputs("tavrio-cli run: not available in this build\n", stderr);
    return 2;
}

}  // namespace tavrio::cli
