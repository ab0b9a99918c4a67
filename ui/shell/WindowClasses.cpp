#include "ui/shell/WindowClasses.h"

#include "ui/common/ChildWindow.h"

namespace tavrio {

void RegisterWindowClasses() {
    TChildWindowClasses& classes = ChildWindowClasses();
    static_cast<void>(classes);
}

}  // namespace tavrio
