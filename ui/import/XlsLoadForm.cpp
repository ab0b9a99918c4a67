/*
 * Runs the Excel import form's construction, drag-and-drop and target side. The constructor hands
 * the shared run state's monitor and log view to the form's widgets. It also gives the mapping
 * grid combo delegates that read their lists from the import controller. Schema and table choices
 * reach the controller through ApplyTable, which reloads the field model, the update key list and
 * the preview headings. While the code itself refills or sets a combo, the FFilling flag stops the
 * change handlers that check it. The destructor tears down in an order that leaves nothing
 * pointing at the controller once it goes.
 */
#include "ui/import/XlsLoadForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <exception>

#include "database/TableCreator.h"
#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/Guarded.h"
#include "ui/common/QtText.h"
#include "ui/common/RecentFiles.h"
#include "ui/common/WindowPlacement.h"
#include "ui/database/ComboDelegate.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/database/DataOperatorUi.h"
#include "ui/import/DateFormatChoice.h"
#include "ui/import/FieldMapModel.h"
#include "ui/import/PreviewGrids.h"
#include "ui/import/SaveSqlDlg.h"
#include "ui/import/SelectColumnsDlg.h"
#include "ui/import/SheetChoice.h"
#include "ui/import/WorkbookLoader.h"
#include "ui/import/XlsLoadRun.h"

namespace tavrio {

// FController is built from FRun->Config.Operator(), so FRun must be declared before FController:
// members are initialised in declaration order, not in the order of this list.
TXlsLoadForm::TXlsLoadForm(TDataOperator& dataOperator, QWidget* parent)
    : TImportWindow(parent),
      FRun(std::make_shared<TXlsLoadRun>(dataOperator)),
      FController(FRun->Config.Operator()),
      FSelectColumns(new TSelectColumnsDlg(this)),
      FSaveSql(new TSaveSqlDlg(this)),
      FCreateTable(new TCreateTableDlg(this)) {
    setObjectName(QStringLiteral("XlsLoadForm"));
    setWindowTitle(tr("Import Excel"));
    setAccessibleName(windowTitle());
    // Every widget member used below is dereferenced only after this call.
    Setup(this);
    FPreviewGrids = std::make_unique<TPreviewGrids>(*SheetGrid, *PreviewGrid);

    FFieldModel = new TFieldMapModel(
        FController, {tr("Excel Column"), tr("Field"), tr("Type"), tr("Date Format"), tr("NULLIF")},
        this);
    FieldGrid->setModel(FFieldModel);
    // The grid's rows follow the chosen columns in order, so row N stands for preview column N
    // (see FieldGridRowChanged).
    FieldGrid->setColumnHidden(TFieldMapModel::colExcel, true);
    // A Field cell offers the table's fields only (the empty entry unmaps the column).
    FieldGrid->setItemDelegateForColumn(TFieldMapModel::colField,
                                        new TComboDelegate(
                                            [this](const QModelIndex&) {
                                                // The leading empty entry lets a column be unmapped;
                                                // CheckFieldName accepts an empty name for that
                                                // reason.
                                                return QStringList{QString()} +
                                                       ToQStringList(FController.TableFieldNames());
                                            },
                                            false, FieldGrid));
    FFieldModel->SetFieldCheck(
        [this](int row, const QString& name) { return CheckFieldName(row, name); });
    // The Date Format cells: the dialect's formats for a date or timestamp field.
    FDateFormats = std::make_unique<TDateFormatChoice>(FRun->Config);
    // The lambda returns FSamples as it is at call time, so proposals follow the preview last
    // read, not the one at construction.
    FFieldModel->SetDateFormats(FDateFormats.get(), [this] { return FSamples; });
    FieldGrid->setItemDelegateForColumn(
        TFieldMapModel::colDateFormat,
        new TComboDelegate(
            [this](const QModelIndex& index) {
                const std::vector<TMappedField>& fields = FController.Session().Fields;
                // A row past the session's fields gets an empty list instead of an out-of-range
                // read: with 3 fields, row 3 offers nothing.
                const auto row = static_cast<std::size_t>(index.row());
                return row < fields.size() ? FDateFormats->FormatsFor(fields[row]) : QStringList();
            },
            true, FieldGrid));

    FTableCreator = FRun->Config.CreateTableCreator();
    FCreateTable->SetCreator(FTableCreator.get());
    // The monitor and log view live in the shared run state, so a running import writes into these
    // widgets through them.
    FRun->Monitor.SetProgressBar(pbImport);
    FRun->Monitor.SetMessageLabel(lblMessage);
    FRun->Monitor.SetNoticeLabel(lblNotify);
    FRun->Monitor.SetPercentLabel(lblPercent);
    FRun->LogView.SetMemo(memOutput);

    // What the dialect does not support stays hidden; the Type column is filled all the same.
    FieldGrid->setColumnHidden(TFieldMapModel::colDateFormat, !FRun->Config.HasDateFormats);
    FieldGrid->setColumnHidden(TFieldMapModel::colType, !FRun->Config.HasFieldTypes);
    lblSchema->setVisible(FRun->Config.HasSchemas);
    cbbSchema->setVisible(FRun->Config.HasSchemas);

    // Must come after the columns are hidden: FitFieldColumns checks which are hidden to decide
    // whether NULLIF stretches.
    FitFieldColumns();

    ConnectWorkbookLoader();
    ConnectControls();
    // Sets the initial enabled state, including Resume, which depends on the log file box.
    SetRunning(false);
    resize(870, 569);
    // A workbook or session dropped on the form is taken as if chosen here.
    setAcceptDrops(true);
    // The keys match the ones the destructor saves under.
    RestoreSplitter(*splSections, QStringLiteral("ImportForm"));
    RestoreSplitter(*splSides, QStringLiteral("ImportFormSides"));
}

void TXlsLoadForm::FitFieldColumns() {
    // Every column stays in sight at any width of the grid: the short ones as wide as what they
    // show, Type and Date Format sharing the rest.
    QHeaderView* header = FieldGrid->horizontalHeader();
    // Off so that only the sections set to Stretch below share the spare width.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TFieldMapModel::colField, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TFieldMapModel::colNullIf, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TFieldMapModel::colType, QHeaderView::Stretch);
    header->setSectionResizeMode(TFieldMapModel::colDateFormat, QHeaderView::Stretch);
    // Without Type and Date Format, NULLIF takes the rest.
    if (FieldGrid->isColumnHidden(TFieldMapModel::colType) &&
        FieldGrid->isColumnHidden(TFieldMapModel::colDateFormat)) {
        // Replaces the ResizeToContents set for NULLIF above.
        header->setSectionResizeMode(TFieldMapModel::colNullIf, QHeaderView::Stretch);
    }
    FieldGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The comparison ignores case, so "id" passes for a field named "ID". An empty name always passes,
// because it unmaps the column.
bool TXlsLoadForm::CheckFieldName(int row, const QString& name) {
    if (name.isEmpty() ||
        ToQStringList(FController.TableFieldNames()).contains(name, Qt::CaseInsensitive)) {
        return true;
    }
    // The row is shown 1-based: model row 0 is reported as row 1.
    MessageBoxService().ShowMessage(
        ToUtf8(tr("Row %1 of the Fields: %2 is no field of the table %3; choose one of its "
                  "fields, or none to leave the column out.")
                   .arg(row + 1)
                   .arg(name, cbbTable->currentText())));
    return false;
}

void TXlsLoadForm::TakeWorkbook(const QString& fileName) {
    edtFilename->SetFileName(fileName);
}

void TXlsLoadForm::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Only a single URL is accepted, and only while no run is going. The source controls are
    // disabled during a run for the same reason.
    if (!FRunning && data != nullptr && data->hasUrls() && data->urls().size() == 1) {
        const QString file = data->urls().front().toLocalFile();
        if (IsWorkbookFile(file) || IsSessionFile(file)) {
            event->acceptProposedAction();
        }
    }
}

void TXlsLoadForm::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    // Checked again on drop, because a run may have started since the drag entered.
    if (FRunning || data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return;
    }
    const QString file = data->urls().front().toLocalFile();
    if (IsWorkbookFile(file)) {
        event->acceptProposedAction();
        TakeWorkbook(file);
        // A session file goes into the recent list inside LoadSession, and only once it has been
        // applied.
        RememberRecentFile(file);
    } else if (IsSessionFile(file)) {
        event->acceptProposedAction();
        LoadSession(file);
    }
}

TXlsLoadForm::~TXlsLoadForm() {
    // Saved under the keys the constructor restores from.
    SaveSplitter(*splSections, QStringLiteral("ImportForm"));
    SaveSplitter(*splSides, QStringLiteral("ImportFormSides"));
    // A run still on the call stack ends at its next row and then touches nothing of the form.
    FRun->Closing = true;
    // Logging to the memo is turned off before Stop, so stopping writes no lines into the form's
    // widgets.
    FRun->Loader.SetLogToMemo(false);
    FRun->Loader.Stop();
    delete FLoader;  // stops a workbook still being read
    // The mapping grid (an editor open in it commits as it closes) and its model refer to the
    // controller: they go before it does.
    delete FieldGrid;
    delete FFieldModel;
}

void TXlsLoadForm::ConnectControls() {
    connect(mniFont, &QAction::triggered, this, &TXlsLoadForm::mniFontClick);
    connect(edtFilename->Edit(), &QLineEdit::textChanged, this, &TXlsLoadForm::edtFilenameChange);
    // Guarded so that code selecting a sheet itself (as ApplySession does) calls cbbSheetChange
    // once, explicitly.
    connect(cbbSheet, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling) {
            cbbSheetChange();
        }
    });
    // Return in the editable sheet box changes the sheet even when the index stays the same.
    connect(cbbSheet->lineEdit(), &QLineEdit::returnPressed, this, &TXlsLoadForm::cbbSheetChange);
    connect(chkHeader, &QCheckBox::toggled, this, [this](bool header) {
        // The controller's header flag is the box's, however the box changed.
        FController.Session().Header = header;
        if (!FFilling) {
            FillPreview();
        }
    });
    connect(btnSelectColumn, &QPushButton::clicked, this, &TXlsLoadForm::btnSelectColumnClick);
    // Only the new current column matters; the row is ignored.
    connect(SheetGrid, &QTableWidget::currentCellChanged, this,
            [this](int, int column) { SheetGridSelectCell(column); });

    connect(cbbSchema, &QComboBox::currentTextChanged, this, &TXlsLoadForm::cbbSchemaChange);
    // Text edits call cbbTableChange on every change, which renames the script file and reapplies
    // the table.
    connect(cbbTable, &QComboBox::currentTextChanged, this, [this] {
        if (!FFilling) {
            cbbTableChange();
        }
    });
    // Return reapplies the table without renaming the script file, since it calls ApplyTable
    // instead of cbbTableChange.
    connect(cbbTable->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (!cbbTable->currentText().isEmpty()) {
            ApplyTable();
        }
    });
    connect(btnRefresh, &QPushButton::clicked, this, &TXlsLoadForm::LoadTableList);
    connect(btnNew, &QPushButton::clicked, this, &TXlsLoadForm::btnNewClick);
    connect(btnShowData, &QPushButton::clicked, this, [this] { ShowTableQuery(false); });
    connect(btnShowCount, &QPushButton::clicked, this, [this] { ShowTableQuery(true); });
    // Keeps the preview column's heading in step with the field chosen in the same row.
    connect(FFieldModel, &TFieldMapModel::fieldChosen, this,
            [this](int row, const QString& field) { FPreviewGrids->SetFieldHeading(row, field); });
    connect(FieldGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { FieldGridRowChanged(current.row()); });

    connect(cbbLoadRows, &QComboBox::currentIndexChanged, this, &TXlsLoadForm::cbbLoadRowsChange);
    connect(cbbLoadType, &QComboBox::currentTextChanged, this, &TXlsLoadForm::cbbLoadTypeChange);
    connect(btnImport, &QPushButton::clicked, this, [this] { RunImport(TImportTarget::Database); });
    connect(btnCheck, &QPushButton::clicked, this,
            [this] { RunImport(TImportTarget::Database, TRunKind::Check); });
    connect(btnResume, &QPushButton::clicked, this,
            [this] { RunImport(TImportTarget::Database, TRunKind::Resume); });
    connect(edtLogFile->Edit(), &QLineEdit::textChanged, this, &TXlsLoadForm::EnableCommands);
    connect(btnSaveSql, &QPushButton::clicked, this, [this] { RunImport(TImportTarget::Script); });
    connect(btnStop, &QPushButton::clicked, this, &TXlsLoadForm::StopImport);
    connect(btnHelp, &QPushButton::clicked, this, Guarded([this] { btnHelpClick(); }));
    // The combos emit only on a change, so the visibility of the Load Rows and Update Key controls
    // is set once here for the starting values.
    cbbLoadRowsChange();
    cbbLoadTypeChange();
}

void TXlsLoadForm::mniFontClick() {
    // The dialog opens on the application font at 8 points. Cancelling leaves the preview grids'
    // font as it was.
    QFont initial = QApplication::font();
    initial.setPointSize(8);
    QFontDialog dialog(initial, this);
    dialog.setObjectName(QStringLiteral("dlgFont"));
    if (ExecModal(dialog) != QDialog::Accepted) {
        return;
    }
    FPreviewGrids->SetFont(dialog.selectedFont());
}

// ---- Target side ----

void TXlsLoadForm::FillSchemaList(const std::vector<std::string>& schemas,
                                  const std::string& defaultSchema) {
    // Blocking signals stops cbbSchemaChange, and with it the table reload, from running for each
    // item added.
    const QSignalBlocker blocker(cbbSchema);
    cbbSchema->clear();
    cbbSchema->addItems(ToQStringList(schemas));
    // When the default schema is not listed, findText gives -1 and no schema is selected.
    cbbSchema->setCurrentIndex(cbbSchema->findText(ToQString(defaultSchema)));
}

void TXlsLoadForm::cbbSchemaChange() {
    // With no schema text, the table list and the mapping are left as they are.
    if (!cbbSchema->currentText().isEmpty()) {
        LoadTableList();
        // The mapping follows the table of that name in the schema now chosen, as the session
        // will name it.
        if (!cbbTable->currentText().isEmpty()) {
            ApplyTable();
        }
    }
}

void TXlsLoadForm::LoadTableList() {
    // The typed table name is kept across the refill. The list is cleared, no item is selected,
    // then the text is put back, all under FFilling so cbbTableChange does not fire.
    const QString text = cbbTable->currentText();
    const std::vector<std::string> tables =
        ListTables(FRun->Config.Operator(), ToUtf8(cbbSchema->currentText()));
    FFilling = true;
    cbbTable->clear();
    cbbTable->addItems(ToQStringList(tables));
    cbbTable->setCurrentIndex(-1);
    cbbTable->setEditText(text);
    FFilling = false;
}

void TXlsLoadForm::cbbTableChange() {
    // The script's default name comes from the table: "Orders" gives "orders.sql".
    FSaveSql->SetFileName(cbbTable->currentText().toLower() + QStringLiteral(".sql"));
    ApplyTable();
}

void TXlsLoadForm::ApplyTable() {
    const TMappingKind mapped =
        FController.SetTable(ToUtf8(cbbSchema->currentText()), ToUtf8(cbbTable->currentText()));
    // When SetTable maps nothing, date formats and headings are left alone. The model and the
    // update key list are still refreshed from the table's fields.
    if (mapped != TMappingKind::None) {
        FFieldModel->ProposeDateFormats();
    }
    FFieldModel->Reload();
    // Refilling the key list clears its text, so the typed key is saved first and restored after.
    const QString key = cbbUpdateKey->currentText();
    cbbUpdateKey->clear();
    cbbUpdateKey->addItems(ToQStringList(FController.TableFieldNames()));
    cbbUpdateKey->setEditText(key);
    if (mapped != TMappingKind::None) {
        ShowFieldHeadings();
    }
}

void TXlsLoadForm::ShowFieldHeadings() {
    const std::vector<TMappedField>& fields = FController.Session().Fields;
    // Heading i names the field mapped in row i, which is preview column i.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        FPreviewGrids->SetFieldHeading(static_cast<int>(i), ToQString(fields[i].Field));
    }
}

void TXlsLoadForm::AutoMapFields() {
    // Same steps as the tail of ApplyTable, skipped entirely when auto-mapping maps nothing.
    if (FController.AutoMap() == TMappingKind::None) {
        return;
    }
    FFieldModel->ProposeDateFormats();
    FFieldModel->Reload();
    ShowFieldHeadings();
}

void TXlsLoadForm::FieldGridRowChanged(int row) {
    // Rows with no matching preview column are ignored.
    if (row < 0 || row >= PreviewGrid->columnCount()) {
        return;
    }
    PreviewGrid->selectColumn(row);
    // Scrolls only when the columns are wider than the view, bringing the selected column's left
    // edge into sight.
    if (PreviewGrid->horizontalHeader()->length() > PreviewGrid->viewport()->width()) {
        PreviewGrid->horizontalScrollBar()->setValue(
            PreviewGrid->horizontalHeader()->sectionPosition(row));
    }
}

void TXlsLoadForm::btnNewClick() {
    // The proposed columns come from the controller, typed with the creator's default data type.
    // The table name comes from the chosen sheet's name.
    FCreateTable->SetColumns(FController.ProposeTable(FTableCreator->DefaultDataType()));
    FCreateTable->SetTableName(ChosenSheetName(*cbbSheet));
    FCreateTable->SetSchema(cbbSchema->currentText());
    FCreateTable->FillGrid();
    // A cancelled dialog leaves the table list and the mapping unchanged.
    if (!FCreateTable->Execute()) {
        return;
    }
    const QString table = FCreateTable->GetTableName();
    // The table list follows the schema the table was made in.
    if (FCreateTable->ShowSchemaIn(*cbbSchema)) {
        LoadTableList();
    }
    // Adding the item and setting the text happen under FFilling. A single explicit cbbTableChange
    // then names the script and applies the new table.
    FFilling = true;
    cbbTable->addItem(table);
    cbbTable->setEditText(table);
    FFilling = false;
    cbbTableChange();
}

void TXlsLoadForm::ShowTableQuery(bool count) {
    const std::string table = ToUtf8(cbbTable->currentText());
    // Nothing opens when no table is named or the form has no host window to open a query in.
    if (table.empty() || ChildWindowHost() == nullptr) {
        return;
    }
    const std::string schema = ToUtf8(cbbSchema->currentText());
    // The count query or the select-all query, as built by the dialect for this schema and table.
    ChildWindowHost()->OpenQueryWithSql(
        ToQString(count ? FRun->Config.GetCountSql(schema, table)
                        : FRun->Config.GetSelectAllSql(schema, table)));
}

}  // namespace tavrio
