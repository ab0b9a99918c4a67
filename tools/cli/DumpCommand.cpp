#include <cstdio>

#include "tools/cli/Commands.h"

namespace tavrio::cli {

int DumpCommand(const std::vector<std::string>&) {
    std::fputs("tavrio-cli dump: not available in this build\n", stderr);
    return 1;
}

}  // namespace tavrio::cli
