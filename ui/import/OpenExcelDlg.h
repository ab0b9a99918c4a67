#pragma once

#include <optional>

#include "engine/SessionChecks.h"
#include "ui/import/WizardPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tavrio {

class TFileNameEdit;
class TSelectColumnsDlg;

// Wizard page 1: the workbook, its sheet, the header flag and the columns, written into the
// wizard's session record as they are chosen; a grid shows the sheet's first rows.
class TOpenExcelDlg : public TWizardPage {
    Q_OBJECT

public:
    explicit TOpenExcelDlg(TImportWizard& wizard);
    ~TOpenExcelDlg() override;

    TFileNameEdit* edtFilename;
    QComboBox* cbbSheet;
    QLabel* lblRows;
    QCheckBox* chkHeader;
    QPushButton* btnSelectColumn;
    QTableWidget* SheetGrid;
    QPushButton* btnNext;
    QPushButton* btnCancel;

    // Opens the workbook named in the edit (when it names a file) and selects its first sheet.
    void edtFilenameChange();
    void cbbSheetChange();
    void chkHeaderClick();
    void btnSelectColumnClick();
    void btnNextClick();

private:
    // "select data file" or "Can not open file <name>" for a name that is no workbook file.
    static std::optional<TSessionProblem> WorkbookProblem(const QString& name);
    void FillSheetGrid();

    TSelectColumnsDlg* FColumns = nullptr;
    // The workbook the row source has open, to tell a changed name on Next.
    QString FOpenedFile;
};

}  // namespace tavrio
