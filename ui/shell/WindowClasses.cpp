/*
 * Fills the shared child-window registry with factories: query windows become TSqlForm and import
 * windows TXlsLoadForm, each built on the given data operator, and the wizard runs
 * RunImportWizard.
 */
#include "ui/shell/WindowClasses.h"

#include "ui/common/ChildWindow.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/query/SqlForm.h"

namespace tavrio {

void RegisterWindowClasses() {
    TChildWindowClasses& classes = ChildWindowClasses();
    classes.QueryWindow = [](TDataOperator& data) { return new TSqlForm(data); };
    classes.ImportWindow = [](TDataOperator& data) { return new TXlsLoadForm(data); };
    classes.Wizard = [](QWidget* owner, TConfig& dialect) { RunImportWizard(owner, dialect); };
}

}  // namespace tavrio
