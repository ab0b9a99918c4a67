#pragma once

#include "engine/LoadType.h"

namespace tavrio {

// The load option chosen in the main window's Options menu for dialects with load options,
// remembered across runs in the user's settings ("Options/LoadOption": "Copy" or "Insert"). Copy
// when nothing was chosen yet. An import whose session names no load option takes this one.
TLoadOption ChosenLoadOption();
void SetChosenLoadOption(TLoadOption option);

}  // namespace tavrio
