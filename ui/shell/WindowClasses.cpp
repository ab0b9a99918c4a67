#include "ui/shell/WindowClasses.h"

#include "ui/common/ChildWindow.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/query/SqlForm.h"

namespace tavrio {

void RegisterWindowClasses() {
    TChildWindowClasses& classes = ChildWindowClasses();
    classes.QueryWindow = [] { return new TSqlForm; };
    classes.ImportWindow = [] { return new TXlsLoadForm; };
    classes.Wizard = [](QWidget* owner, TConfig& dialect) { RunImportWizard(owner, dialect); };
}

}  // namespace tavrio
