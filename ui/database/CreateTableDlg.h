#pragma once

#include <QDialog>

#include "platform/NameValueList.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace tavrio {

class TSqlMessageForm;
class TTableCreator;
class TTableInfo;

// The create-table dialog: the user defines a new table in a grid (one row per column: name,
// data type, Not Null, index kind, primary key), starting from a proposal made from the sheet's
// columns, and the table creator makes it. Each attempt's statements and outcome are shown in the
// dialog's own SQL message window. Made once by its owning window and reused; the grid is
// refilled (FillGrid) before every showing.
//
// On a server (the creator's operator is one) the Data Type drop-down offers the server's types
// and a schema chooser (cbSchema) lists the schemas the user may use, the default one chosen
// unless SetSchema named another; the table is made in the chosen schema. On a file the chooser
// stays hidden.
class TCreateTableDlg : public QDialog {
    Q_OBJECT

public:
    enum TColumn { colName = 0, colDataType, colNotNull, colIndex, colPrimaryKey };

    explicit TCreateTableDlg(QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    // The creator is not owned and must outlive the dialog.
    void SetCreator(TTableCreator* creator);
    // The proposal: name=data type lines, one per column, in order.
    void SetColumns(const TNameValueList& columns) { FColumns = columns; }
    void SetTableName(const QString& name);
    QString GetTableName() const;
    // The schema to choose when the list is next filled (FillGrid); empty for the default.
    void SetSchema(const QString& schema) { FWantedSchema = schema; }
    // The chosen schema; empty on a file.
    QString GetSchema() const;
    // Makes an owning window's schema box show the schema the table was made in, adding it when
    // missing, without its change signal; whether the box changed (its table list is then stale).
    bool ShowSchemaIn(QComboBox& schemas) const;
    QComboBox* SchemaList() const { return FSchema; }
    // One row per proposed column: its name, the creator's default type, no Not Null, index
    // "No", no primary key. On a server it also fills the schema chooser anew; an error asking
    // the server for its schemas is shown in a message box and leaves the list empty.
    void FillGrid();
    // Shows the dialog modally; whether a table was made. On a read-only database it says so in
    // a message box instead and returns false without showing.
    bool Execute();
    bool Created() const { return FCreated; }

    // Validates, then creates the table; stays open unless the table was made.
    void OKBtnClick();
    void CancelBtnClick();
    void btnInsertClick();
    void btnDeleteClick();

    QTableWidget* Grid() const { return FGrid; }

private:
    void AddRow(int row, const QString& name, const QString& dataType);
    bool OnServer() const;
    void FillSchemas();
    void CellChanged(QTableWidgetItem* item);
    // Enables a row's Index and Primary Key cells, or greys them for types without an index.
    void UpdateKeyCells(int row);
    // The first validation failure's message, with the offending field selected; empty when
    // the definition may be created.
    QString Validate();
    void SelectCell(int row, int column);
    TTableInfo MakeTableInfo() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TTableCreator* FCreator = nullptr;
    TNameValueList FColumns;
    QString FWantedSchema;
    bool FCreated = false;
    bool FUpdating = false;
    QLineEdit* FTableName;
    QLabel* FSchemaLabel;
    QComboBox* FSchema;
    QTableWidget* FGrid;
    QPushButton* FInsert;
    QPushButton* FDelete;
    QPushButton* FOK;
    QPushButton* FCancel;
    TSqlMessageForm* FSqlMessage;
};

}  // namespace tavrio
