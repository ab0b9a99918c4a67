#include "ui/shell/WindowClasses.h"

#include "ui/common/ChildWindow.h"
#include "ui/query/SqlForm.h"

namespace tavrio {

void RegisterWindowClasses() {
    TChildWindowClasses& classes = ChildWindowClasses();
    static_cast<void>(classes);
    classes.QueryWindow = [] { return new TSqlForm; };
}

}  // namespace tavrio
