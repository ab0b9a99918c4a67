#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/FieldMapping.h"
#include "ui/import/WizardPage.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace tavrio {

class TConfig;
class TCreateTableDlg;
class TDateFormatChoice;
class TFieldMapModel;
class TTableCreator;

// Wizard page 2: the target table and the mapping of the chosen columns to its fields, a view of
// the wizard's import controller. The grid's columns: Excel Column, Table Field, Type, Date
// Format, NULLIF; the dialect's capabilities hide Type, Date Format and the schema box.
class TSetTableDlg : public TWizardPage {
    Q_OBJECT

public:
    explicit TSetTableDlg(TImportWizard& wizard);
    ~TSetTableDlg() override;

    QLabel* lblSchema;
    QComboBox* cbbSchema;
    QComboBox* cbbTable;
    QPushButton* btnNew;
    QTableView* FieldGrid;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;

    // Page 1's Next: one grid row per chosen column, the Excel Column cells showing their names;
    // the other cells keep what they held. The columns' first data cells become the samples of
    // the date format proposals.
    void RefreshExcelColumns();
    void cbbSchemaChange();
    // Reads the table's fields and maps the session's columns to them.
    void cbbTableChange();
    void btnNewClick();
    void btnBackClick();
    void btnNextClick();

private:
    // Sizes the Columns Map to its contents and the page to the map.
    void FitColumns();
    void LoadTables();

    std::unique_ptr<TTableCreator> FTableCreator;
    std::unique_ptr<TDateFormatChoice> FDateFormats;
    std::vector<std::string> FSamples;
    TFieldMapModel* FFieldModel;
    TCreateTableDlg* FCreateTable;
};

}  // namespace tavrio
