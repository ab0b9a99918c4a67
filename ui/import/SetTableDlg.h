#pragma once

#include <memory>
#include <vector>

#include "engine/FieldMapping.h"
#include "platform/NameValueList.h"
#include "ui/import/WizardPage.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tavrio {

class TConfig;
class TCreateTableDlg;
class TTableCreator;

// Wizard page 2: the target table and the mapping of the session's columns to its fields.
// The grid's columns: Excel Column, Table Field, Type, Date Format, NULLIF; the dialect's
// capabilities hide Type, Date Format and the schema box.
class TSetTableDlg : public TWizardPage {
    Q_OBJECT

public:
    enum TColumn { colExcel, colField, colType, colDateFormat, colNullIf };

    explicit TSetTableDlg(TImportWizard& wizard);
    ~TSetTableDlg() override;

    QLabel* lblSchema;
    QComboBox* cbbSchema;
    QComboBox* cbbTable;
    QPushButton* btnNew;
    QTableWidget* FieldGrid;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;

    // Page 1's Next: one grid row per session column, the Excel Column cells showing their
    // names; the other cells keep what they held.
    void RefreshExcelColumns();
    void cbbSchemaChange();
    // Reads the table's fields and maps the session's columns to them.
    void cbbTableChange();
    void btnNewClick();
    void btnBackClick();
    void btnNextClick();

    // The grid's rows as the checks take them.
    std::vector<TMappedField> MapRows() const;
    // After a choice in the Table Field column: its type.
    void FieldChosen(int row);

private:
    void LoadTables();
    void SetRow(int row, const TMappedField& values);

    std::unique_ptr<TConfig> FConfig;
    std::unique_ptr<TTableCreator> FTableCreator;
    TCreateTableDlg* FCreateTable;
    TNameValueList FFieldTypes;
    std::vector<std::string> FFieldNames;
};

}  // namespace tavrio
