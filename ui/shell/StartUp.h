#pragma once

namespace tavrio {

// The program: start-up in order (application and title, provider notice, data operator,
// logon dialog, main window), then the command line's unattended run or the message loop.
// Returns the exit code.
int RunProgram(int argc, char** argv);

}  // namespace tavrio
