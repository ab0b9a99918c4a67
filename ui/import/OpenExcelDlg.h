#pragma once

#include <optional>

#include "engine/SessionChecks.h"
#include "engine/WorkbookOpening.h"
#include "ui/import/WizardPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tavrio {

class TFileNameEdit;
class TSelectColumnsDlg;
class TWorkbookLoader;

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
    QPushButton* btnCancelOpen;  // shown while a big workbook is read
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
    // Whether a big workbook is being read in the background (Next waits for it).
    bool IsReadingWorkbook() const;
    // Takes this workbook as if chosen with the browse button (a workbook dropped on the page).
    void TakeWorkbook(const QString& fileName);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Shows a workbook the loader delivered (its glance or the whole of it).
    void ShowWorkbook(const TOpenedWorkbook& opened, TSheetChoice choice);
    void CancelWorkbookRead();
    void DropWorkbook();
    // The sheet's columns in the column chooser, all chosen, and the header guess.
    void ShowSheetColumns();
    // "select data file" or "Can not open file <name>" for a name that is no workbook file.
    static std::optional<TSessionProblem> WorkbookProblem(const QString& name);
    void FillSheetGrid();

    TSelectColumnsDlg* FColumns = nullptr;
    // The workbook the row source has open, to tell a changed name on Next.
    QString FOpenedFile;
    bool FListed = false;  // the sheet list shows FOpenedFile's sheets
    TSheetChoice FShownChoice;
    bool FNextPending = false;
    TWorkbookLoader* FLoader = nullptr;
};

}  // namespace tavrio
