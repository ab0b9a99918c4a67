#pragma once

namespace tavrio {

class TConfig;
class TExcelLoadConfig;

// The load option of a session a window runs or saves: with a dialect that has load options, a
// session that names none (made in the window, or loaded from a file without one) takes the one
// chosen in the main window's Options menu. Other dialects leave the session as it is.
void TakeChosenLoadOption(const TConfig& config, TExcelLoadConfig& session);

}  // namespace tavrio
