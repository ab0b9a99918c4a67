#pragma once

namespace tavrio {

// Registers the program's child window classes (query window, import form) and the import
// wizard with the main window's registry.
void RegisterWindowClasses();

}  // namespace tavrio
