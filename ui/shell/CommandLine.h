#pragma once

#include <QStringList>
#include <optional>

namespace tavrio {

class TMainForm;

// The unattended run of a saved session, started with name=value arguments. With no arguments
// returns nothing at once (the program goes on interactively); otherwise runs and returns the
// program's exit code.
std::optional<int> RunCommandLine(TMainForm& mainForm, const QStringList& arguments);

}  // namespace tavrio
