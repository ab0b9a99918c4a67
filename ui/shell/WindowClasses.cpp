#include "ui/shell/WindowClasses.h"

#include "ui/common/ChildWindow.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/query/SqlForm.h"

namespace tavrio {

void RegisterWindowClasses() {
    TChildWindowClasses& classes = ChildWindowClasses();
    classes.QueryWindow = [] { return new TSqlForm; };
    classes.ImportWindow = [] { return new TXlsLoadForm; };
}

}  // namespace tavrio
