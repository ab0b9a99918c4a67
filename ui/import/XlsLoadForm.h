#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ImportController.h"
#include "engine/ImportJob.h"
#include "ui/common/ChildWindow.h"
#include "ui/import/XlsLoadFormUi.h"

class QMenu;

namespace tavrio {

class TCreateTableDlg;
class TDataOperator;
class TDateFormatChoice;
class TFieldMapModel;
class TPreviewGrids;
class TSaveSqlDlg;
class TSelectColumnsDlg;
class TTableCreator;
class TWorkbookLoader;
struct TXlsLoadRun;

// The import form: pick a workbook and a sheet, choose the columns, map them to the fields of a
// table, and import the rows into the database or a SQL script with progress, Stop and a log;
// save the settings as a session file and fill the form from one.
//
// The workbook, the columns, the table and the mapping live in an import controller (the
// wizard's pages show one as well), the mapping grid is a view of it, and the form turns its
// controls into the controller's session for a run. The dialect, the run loop, the monitor and
// the log view live in a run state that a running import shares, so closing the form during a
// run (which stops it) leaves them valid until the run has returned, and the returning run
// touches nothing of a form that has closed.
class TXlsLoadForm : public TImportWindow, private TXlsLoadFormUi {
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
    void TakeWorkbook(const QString& fileName) override;
    void SetLogFileName(const QString& fileName);
    // Presses Import: runs into the database inside this call; how the run ended afterwards.
    void PressImport();
    TImportOutcome LastOutcome() const { return FOutcome; }
    // TChildWindow: closing stops a run (the form always agrees).
    bool CanClose() override;
    QMenu* FileMenu() override;
    void Terminate() override;
    QString HelpTopic() const override { return QStringLiteral("/using/import.html"); }

    // The selected sheet columns (1-based), the mapping grid's rows, and the session the
    // controls hold.
    const std::vector<std::int32_t>& SelectedColumns() const;
    const std::vector<TMappedField>& MappedFields() const;
    TExcelLoadConfig CurrentSession() const;
    bool IsRunning() const { return FRunning; }
    // The workbook the row source holds open (empty when none).
    QString OpenWorkbook() const;
    // Whether a big workbook is being read in the background (Cancel shown, Import waits).
    bool IsReadingWorkbook() const;
    TSelectColumnsDlg* ColumnChooser() const { return FSelectColumns; }
    TSaveSqlDlg* ScriptDialog() const { return FSaveSql; }
    TCreateTableDlg* CreateTableDialog() const { return FCreateTable; }
    // The longest gap between two event-processing passes of the last run (milliseconds).
    std::int64_t LastRunLongestGapMs() const { return FLongestGap; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ConnectControls();
    // Sizes the Fields grid's columns to their contents and the grid to its columns.
    void FitFieldColumns();
    // Whether a name typed or chosen for a Field cell is a field of the table; says which row
    // when it is not.
    bool CheckFieldName(int row, const QString& name);
    // Source side.
    void ConnectWorkbookLoader();
    void edtFilenameChange();
    // Shows a workbook the loader delivered (its glance or the whole of it).
    void ShowWorkbook(const TOpenedWorkbook& opened, TSheetChoice choice);
    void CancelWorkbookRead();
    // No workbook: the sheet list, the columns and the grids empty.
    void DropWorkbook();
    void cbbSheetChange();
    void btnSelectColumnClick();
    void FillPreview();
    void ResetColumnSelection();
    void SheetGridSelectCell(int column);
    void mniFontClick();
    // Target side.
    void cbbSchemaChange();
    void cbbTableChange();
    void ApplyTable();
    void AutoMapFields();
    // The preview grid's headings: the mapped fields' names.
    void ShowFieldHeadings();
    void FieldGridRowChanged(int row);
    void btnNewClick();
    void ShowTableQuery(bool count);
    // Commands.
    void cbbLoadRowsChange();
    void cbbLoadTypeChange();
    bool ValidateSettings();
    // Import, Check (the run rolled back at its end) and Resume (after the rows the log file
    // records as committed) are one run with a different setting.
    enum class TRunKind { Import, Check, Resume };
    struct TPendingRun {
        TImportTarget Target;
        TRunKind Kind;
    };
    void RunImport(TImportTarget target, TRunKind kind = TRunKind::Import);
    void StopImport();
    void btnHelpClick();
    void SaveSession();
    void ApplySession(const TExcelLoadConfig& session, const QString& fileName);
    // Enables the commands for idle or running.
    void SetRunning(bool running);
    // Sets every command's enabled state from the run state and the log file box.
    void EnableCommands();
    void Log(const QString& text);

    std::shared_ptr<TXlsLoadRun> FRun;
    TImportController FController;
    std::unique_ptr<TTableCreator> FTableCreator;
    std::unique_ptr<TDateFormatChoice> FDateFormats;
    // The first data row's texts of the chosen columns, as the preview last read them: the
    // samples the Date Format column's proposals read.
    std::vector<std::string> FSamples;
    TFieldMapModel* FFieldModel;
    std::unique_ptr<TPreviewGrids> FPreviewGrids;
    bool FClosing = false;
    bool FRunning = false;
    bool FFilling = false;
    // The workbook whose sheets the sheet list shows; FRelist: list them anew when it arrives.
    QString FListedFile;
    bool FRelist = false;
    TSheetChoice FShownChoice;
    bool FApplyingSession = false;
    // Import or Save to Sql pressed while the workbook was read: run once it is.
    std::optional<TPendingRun> FPendingRun;
    TWorkbookLoader* FLoader = nullptr;
    TImportOutcome FOutcome = TImportOutcome::NotRun;
    std::int64_t FLongestGap = 0;

    TSelectColumnsDlg* FSelectColumns;
    TSaveSqlDlg* FSaveSql;
    TCreateTableDlg* FCreateTable;
    QMenu* FFileMenu = nullptr;
};

}  // namespace tavrio
