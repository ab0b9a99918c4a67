// The import wizard's four pages over examples/demo.xls and the demo table People; page 4
// after a run.
#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include "engine/Config.h"
#include "ui/common/FileNameEdit.h"
#include "ui/import/FieldMapModel.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/OutputDlg.h"
#include "ui/import/PreviewDlg.h"
#include "ui/import/SetTableDlg.h"
#include "ui/screenshots/Screenshots.h"

using namespace tavrio;

// Walks the wizard as a user would, saving each page before its Next or Import button moves on to
// the next one.
TAVRIO_SCREENSHOT(ImportWizard) {
    TConfig dialect(context.Data);
    TImportWizard wizard(dialect);
    wizard.Start();
    TOpenExcelDlg& page1 = wizard.Page1();
    page1.edtFilename->SetFileName(
        context.Document(QStringLiteral("demo.xls")));
    // Called directly after the name is set, so page 1 reacts to the file before its picture is
    // taken.
    page1.edtFilenameChange();
    context.Save(&page1, QStringLiteral("wizard-1-open-excel.png"));

    page1.btnNext->click();
    wizard.Page2().cbbTable->setCurrentText(QStringLiteral("People"));
    // Salary "n/a" stands for NULL, as in examples/demo.xlf, so every row loads.
    {
        QAbstractItemModel& mapping = *wizard.Page2().FieldGrid->model();
        // Row 3 is the fourth column of People, Salary, after id, full_name and born; its "null
        // if" cell gets "n/a".
        mapping.setData(mapping.index(3, TFieldMapModel::colNullIf), QStringLiteral("n/a"));
    }
    context.Save(&wizard.Page2(), QStringLiteral("wizard-2-select-table.png"));

    wizard.Page2().btnNext->click();
    wizard.Page3().cbbLoadType->setCurrentText(QStringLiteral("Replace"));
    context.Save(&wizard.Page3(), QStringLiteral("wizard-3-preview.png"));

    // Import runs the load, so page 4 is saved with the outcome of a real run. Close then ends the
    // wizard.
    wizard.Page3().btnImport->click();
    context.Save(&wizard.Page4(), QStringLiteral("wizard-4-import.png"));
    wizard.Page4().btnClose->click();
}
