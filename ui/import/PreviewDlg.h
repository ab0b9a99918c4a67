#pragma once

#include "ui/import/WizardPage.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tavrio {

// Wizard page 3: the rows as they will be imported under the mapped field names, and the run
// options (load type and update key, rows to load, rows to skip).
class TPreviewDlg : public TWizardPage {
    Q_OBJECT

public:
    explicit TPreviewDlg(TImportWizard& wizard);

    QTableWidget* PreviewGrid;
    QComboBox* cbbLoadType;
    QLabel* lblUpdateKey;
    QComboBox* cbbUpdateKey;
    QComboBox* cbbLoadRows;
    QSpinBox* edtLoadRows;
    QSpinBox* edtSkipRows;
    QPushButton* btnBack;
    QPushButton* btnImport;
    QPushButton* btnCheck;
    QPushButton* btnCancel;

    // Page 2's Next: the update key list, the row count limits and the grid from the session.
    void FillPreview();
    void cbbLoadRowsChange();
    void cbbLoadTypeChange();
    void btnBackClick();
    // Checks and stores the options, shows page 4 and runs the import there.
    void btnImportClick();
    // The same run as a Check: rolled back at its end, the rows that would fail reported.
    void btnCheckClick();

private:
    void StartRun(bool check);
};

}  // namespace tavrio
