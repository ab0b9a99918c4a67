#pragma once

#include <optional>

namespace tavrio {

// Whether a graphical display can be reached: an X server at $DISPLAY (its local socket answers
// a connection; a display on another host is taken as reachable) or a Wayland compositor at
// $WAYLAND_DISPLAY. An explicit QT_QPA_PLATFORM counts as reachable: the user chose.
bool DisplayReachable();

// Chooses the window platform before the application object exists. For an `unattended` run and
// no QT_QPA_PLATFORM of the user's, the offscreen platform is used, so the run needs no display
// and opens no window on one it has. Otherwise, without a reachable display, says so in one line
// on standard error and returns the exit code 2; else returns nothing and start-up goes on.
std::optional<int> ChooseWindowPlatform(bool unattended);

}  // namespace tavrio
