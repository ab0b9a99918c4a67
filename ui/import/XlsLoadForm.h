#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "engine/FieldMapping.h"
#include "engine/ImportJob.h"
#include "ui/common/ChildWindow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace tavrio {

class TCreateTableDlg;
class TDataOperator;
class TExcelReader;
class TFileNameEdit;
class TSaveSqlDlg;
class TSelectColumnsDlg;
class TTableCreator;
struct TXlsLoadRun;

// The import form: pick a workbook and a sheet, choose the columns, map them to the fields of a
// table, and import the rows into the database or a SQL script with progress, Stop and a log;
// save the settings as a session file and fill the form from one.
//
// The form turns its controls into one TImportSettings and hands it to the import job; the row
// source, the run loop, the monitor and the dialect live in a run state that a running import
// shares, so closing the form during a run (which stops it) leaves them valid until the run has
// returned, and the returning run touches nothing of a form that has closed.
class TXlsLoadForm : public TImportWindow {
    Q_OBJECT

public:
    // `dataOperator` must outlive the form and its runs.
    explicit TXlsLoadForm(TDataOperator& dataOperator, QWidget* parent = nullptr);
    ~TXlsLoadForm() override;

    // TImportWindow.
    void FillSchemaList(const std::vector<std::string>& schemas,
                        const std::string& defaultSchema) override;
    void LoadTableList() override;
    void LoadSession(const QString& fileName) override;
    void SetLogFileName(const QString& fileName) override;
    void PressImport() override;
    TImportOutcome LastOutcome() const override { return FOutcome; }
    // TChildWindow: closing stops a run (the form always agrees).
    bool CanClose() override;
    QMenu* FileMenu() override;
    void Terminate() override;

    // Source side.
    void edtFilenameChange();
    void cbbSheetChange();
    void chkHeaderClick();
    void btnSelectColumnClick();
    void FillPreview();
    void ResetColumnSelection();
    // Target side.
    void cbbSchemaChange();
    void cbbTableChange();
    void ApplyTable();
    void AutoMapFields();
    void btnNewClick();
    void btnShowDataClick();
    void btnShowCountClick();
    // Commands.
    void cbbLoadRowsChange();
    void cbbLoadTypeChange();
    bool ValidateSettings();
    void RunImport(TImportTarget target);
    void StopImport();
    void btnHelpClick();
    void SaveSession();
    void mniFont1Click();

    // The selected sheet columns (1-based numbers as text), the mapping grid's rows, and the
    // settings a run would take.
    const std::vector<std::string>& SelectedColumns() const { return FColumns; }
    std::vector<TMappedField> MappedFields() const;
    TImportSettings CurrentSettings(TImportTarget target) const;
    bool IsRunning() const { return FRunning; }
    // The workbook the row source holds open (empty when none).
    QString OpenWorkbook() const;
    TSelectColumnsDlg* ColumnChooser() const { return FSelectColumns; }
    TSaveSqlDlg* ScriptDialog() const { return FSaveSql; }
    TCreateTableDlg* CreateTableDialog() const { return FCreateTable; }
    // The longest gap between two event-processing passes of the last run (milliseconds).
    std::int64_t LastRunLongestGapMs() const { return FLongestGap; }

private:
    void BuildLayout();
    QWidget* BuildSourceSection();
    QWidget* BuildTableSection();
    QWidget* BuildImportSection();
    QWidget* BuildLowerPages();
    void ConnectControls();
    // Enables the commands for idle or running.
    void SetRunning(bool running);
    void SetFieldRowCount(int rows);
    void SetMappedRow(int row, const TMappedField& field);
    void SetPreviewHeading(int column, const QString& text);
    // Column widths fitted to the preview's texts (both grids); FitColumns fits them anew from
    // the texts the grids hold (after a fill, and after a font is chosen).
    int FittedWidth(const QTableWidget* grid, const QString& text) const;
    void FitColumn(QTableWidget* grid, int column, const QString& text);
    void FitColumns();
    void FieldGridRowChanged(int row);
    void SheetGridSelectCell(int column);
    void FieldCellChanged(int row, int column);
    void Log(const QString& text);
    std::vector<std::string> ColumnNamesOf(const std::vector<std::string>& columns) const;

    std::shared_ptr<TXlsLoadRun> FRun;
    std::unique_ptr<TTableCreator> FTableCreator;
    std::vector<std::string> FColumns;
    std::vector<std::string> FSheetColumnNames;
    TNameValueList FFieldTypes;
    std::vector<std::string> FFieldNames;
    bool FClosing = false;
    bool FRunning = false;
    bool FFilling = false;
    TImportOutcome FOutcome = TImportOutcome::NotRun;
    std::int64_t FLongestGap = 0;
    int FFontPoints = 8;

    TSelectColumnsDlg* FSelectColumns;
    TSaveSqlDlg* FSaveSql;
    TCreateTableDlg* FCreateTable;
    QMenu* FFileMenu = nullptr;

    TFileNameEdit* edtFilename;
    QComboBox* cbbSheet;
    QLabel* lblRows;
    QCheckBox* chkHeader;
    QPushButton* btnSelectColumn;
    QTableWidget* SheetGrid;
    QLabel* lblSchema;
    QComboBox* cbbSchema;
    QComboBox* cbbTable;
    QPushButton* btnNew;
    QPushButton* btnRefresh;
    QPushButton* btnShowData;
    QPushButton* btnShowCount;
    QTableWidget* FieldGrid;
    QComboBox* cbbLoadRows;
    QSpinBox* edtLoadRows;
    QSpinBox* edtSkipRows;
    QComboBox* cbbLoadType;
    QLabel* lblUpdateKey;
    QComboBox* cbbUpdateKey;
    QPushButton* btnImport;
    QPushButton* btnSaveSql;
    QPushButton* btnStop;
    QPushButton* btnHelp;
    QTabWidget* pgc1;
    QTableWidget* PreviewGrid;
    QProgressBar* pbImport;
    QLabel* lblNotify;
    QLabel* lblPercent;
    QLabel* lblMessage;
    TFileNameEdit* edtLogFile;
    QPlainTextEdit* memOutput;
};

}  // namespace tavrio
