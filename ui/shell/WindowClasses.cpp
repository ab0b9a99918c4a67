#include "ui/shell/WindowClasses.h"

#include "ui/common/ChildWindow.h"
#include "ui/import/XlsLoadForm.h"

namespace tavrio {

void RegisterWindowClasses() {
    TChildWindowClasses& classes = ChildWindowClasses();
    classes.ImportWindow = [] { return new TXlsLoadForm; };
}

}  // namespace tavrio
