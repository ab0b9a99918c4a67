#include "ui/shell/CommandLine.h"

#include "ui/shell/MainForm.h"

namespace tavrio {

std::optional<int> RunCommandLine(TMainForm&, const QStringList& arguments) {
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    return 0;
}

}  // namespace tavrio
