/*
 * Builds the wizard's second page, where the sheet's columns are mapped to the fields of a chosen
 * table. A table can be chosen from the list, by pressing Enter or through New; each way calls
 * cbbTableChange. That has the controller set the table, then reloads TFieldMapModel, the grid's
 * model over the controller. The Table Field and Date Format cells edit through drop-downs filled
 * on demand from the controller's table fields and the dialect's date formats. The date formats
 * are helped by FSamples, the first preview row's texts that RefreshExcelColumns collects. Next
 * writes the schema and table into the session and validates the mapping; if it passes, it shows
 * page 3 and fills its preview.
 */
#include "ui/import/SetTableDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "database/DataOperator.h"
#include "database/TableCreator.h"
#include "engine/Config.h"
#include "engine/ExcelLoadConfig.h"
#include "engine/ImportController.h"
#include "engine/SessionChecks.h"
#include "engine/SheetPreview.h"
#include "input/ExcelReader.h"
#include "platform/IntegerText.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"
#include "ui/common/GridColumns.h"
#include "ui/common/Guarded.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowPlacement.h"
#include "ui/database/ComboDelegate.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/database/DataOperatorUi.h"
#include "ui/import/DateFormatChoice.h"
#include "ui/import/FieldMapModel.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/PreviewDlg.h"

namespace tavrio {

TSetTableDlg::TSetTableDlg(TImportWizard& wizard)
    : TWizardPage(wizard, 2, tr("Select Table")),
      FTableCreator(wizard.Dialect().CreateTableCreator()),
      FDateFormats(std::make_unique<TDateFormatChoice>(wizard.Dialect())),
      FFieldModel(new TFieldMapModel(
          wizard.Controller(),
          {tr("Excel Column"), tr("Table Field"), tr("Type"), tr("Date Format"), tr("NULLIF")},
          this)) {
    setObjectName(QStringLiteral("SetTableDlg"));
    FCreateTable = new TCreateTableDlg(this);
    // The create-table dialog uses the creator through a plain pointer; the page keeps it in
    // FTableCreator.
    FCreateTable->SetCreator(FTableCreator.get());
    auto* grid = new QGridLayout;
    Body()->addLayout(grid);

    lblSchema = new QLabel(tr("Schema"), this);
    lblSchema->setObjectName(QStringLiteral("lblSchema"));
    cbbSchema = new QComboBox(this);
    cbbSchema->setObjectName(QStringLiteral("cbbSchema"));
    cbbSchema->setEditable(true);
    cbbSchema->setAccessibleName(lblSchema->text());
    lblSchema->setBuddy(cbbSchema);
    grid->addWidget(lblSchema, 0, 0);
    grid->addWidget(cbbSchema, 0, 1);

    auto* lblTable = new QLabel(tr("Table"), this);
    cbbTable = new QComboBox(this);
    cbbTable->setObjectName(QStringLiteral("cbbTable"));
    cbbTable->setEditable(true);
    // Typed table names are not added to the list, which holds only the tables LoadTables read.
    cbbTable->setInsertPolicy(QComboBox::NoInsert);
    cbbTable->setAccessibleName(lblTable->text());
    cbbTable->setMinimumContentsLength(20);
    lblTable->setBuddy(cbbTable);
    btnNew = new QPushButton(tr("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnNew->setAccessibleName(btnNew->text());
    btnNew->setAutoDefault(false);
    grid->addWidget(lblTable, 1, 0);
    grid->addWidget(cbbTable, 1, 1);
    grid->addWidget(btnNew, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* lblMap = new QLabel(tr("Columns Map"), this);
    Body()->addWidget(lblMap);
    FieldGrid = new QTableView(this);
    FieldGrid->setObjectName(QStringLiteral("FieldGrid"));
    FieldGrid->setAccessibleName(lblMap->text());
    lblMap->setBuddy(FieldGrid);
    FieldGrid->setModel(FFieldModel);
    FieldGrid->verticalHeader()->setDefaultSectionSize(25);
    // The columns are sized to what they show (FitColumns); the last takes what is left.
    FieldGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FieldGrid->horizontalHeader()->setStretchLastSection(true);
    // The Table Field cells: a drop-down list of the chosen table's fields.
    const auto tableFields = [this](const QModelIndex&) {
        // An empty first entry lets a Table Field cell be set back to blank.
        return QStringList{QString()} + ToQStringList(FWizard.Controller().TableFieldNames());
    };
    FieldGrid->setItemDelegateForColumn(TFieldMapModel::colField,
                                        new TComboDelegate(tableFields, false, this));
    // The Date Format cells: the dialect's formats for a date or timestamp field.
    FFieldModel->SetDateFormats(FDateFormats.get(), [this] { return FSamples; });
    const auto dateFormats = [this](const QModelIndex& index) {
        const std::vector<TMappedField>& fields = FWizard.Session().Fields;
        const auto row = static_cast<std::size_t>(index.row());
        // A row beyond the session's fields gets an empty list.
        return row < fields.size() ? FDateFormats->FormatsFor(fields[row]) : QStringList();
    };
    FieldGrid->setItemDelegateForColumn(TFieldMapModel::colDateFormat,
                                        new TComboDelegate(dateFormats, true, this));
    // Any click or key on a cell opens its editor.
    FieldGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Body()->addWidget(FieldGrid, 1);

    btnBack = AddButton("btnBack", tr("Back"));
    btnNext = AddButton("btnNext", tr("Next"));
    btnNext->setDefault(true);
    btnCancel = AddButton("btnCancel", tr("Cancel"));

    // What the dialect does not support is hidden.
    FieldGrid->setColumnHidden(TFieldMapModel::colDateFormat, !FWizard.Dialect().HasDateFormats);
    FieldGrid->setColumnHidden(TFieldMapModel::colType, !FWizard.Dialect().HasFieldTypes);
    lblSchema->setVisible(FWizard.Dialect().HasSchemas);
    cbbSchema->setVisible(FWizard.Dialect().HasSchemas);

    TDataOperator& dataOperator = FWizard.Dialect().Operator();
    // Without a connection both lists start empty.
    if (dataOperator.IsConnected()) {
        cbbSchema->addItems(ToQStringList(dataOperator.GetSchemaList()));
        const QString defaultSchema = ToQString(dataOperator.GetDefaultSchema());
        // An empty default schema picks the first one listed; a default not in the list gives -1,
        // so no schema is chosen.
        cbbSchema->setCurrentIndex(defaultSchema.isEmpty() ? 0
                                                           : cbbSchema->findText(defaultSchema));
        LoadTables();
    }

    connect(FFieldModel, &QAbstractItemModel::modelReset, this, &TSetTableDlg::FitColumns);
    connect(FFieldModel, &QAbstractItemModel::dataChanged, this, &TSetTableDlg::FitColumns);
    FitColumns();

    connect(cbbSchema, &QComboBox::currentTextChanged, this,
            Guarded([this] { cbbSchemaChange(); }));
    connect(cbbTable, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Only an exact, case-sensitive match with a listed table maps: typing "ord" on the way to
        // "orders" does nothing until the text equals an entry.
        if (cbbTable->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) {
            RunGuarded([this] { cbbTableChange(); });
        }
    });
    connect(cbbTable->lineEdit(), &QLineEdit::returnPressed, this, Guarded([this] {
                // Enter maps whatever name is typed, listed or not, unless the box is empty.
                if (!cbbTable->currentText().isEmpty()) {
                    cbbTableChange();
                }
            }));
    connect(btnNew, &QPushButton::clicked, this, Guarded([this] { btnNewClick(); }));
    connect(btnBack, &QPushButton::clicked, this, Guarded([this] { btnBackClick(); }));
    connect(btnNext, &QPushButton::clicked, this, Guarded([this] { btnNextClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &TSetTableDlg::close);
}

TSetTableDlg::~TSetTableDlg() = default;

void TSetTableDlg::FitColumns() {
    // The Table Field cells are as wide as the table's longest field name in their drop-down;
    // the other columns as what they show (a Date Format's list opens as wide as it needs).
    const int needed = FitColumnsToContents(*FieldGrid, [this](int column) {
        return column == TFieldMapModel::colField
                   ? ToQStringList(FWizard.Controller().TableFieldNames())
                   : QStringList();
    });
    // The mapping the user confirms is read whole: the grid is as wide as its columns, and the
    // page grows for it (within the screen), never shrinks under the user's size.
    FieldGrid->setMinimumWidth(needed);
    // Activating the layout first makes minimumSizeHint take in the grid's new minimum width.
    if (layout() != nullptr) {
        layout()->activate();
    }
    // Grows only: a page of 600 by 400 with a minimum hint of 750 by 380 becomes 750 by 400.
    const QSize wanted = size().expandedTo(minimumSizeHint());
    if (wanted != size()) {
        resize(wanted);
    }
    FitIntoScreen(*this);
}

void TSetTableDlg::LoadTables() {
    // Blocks currentTextChanged, so refilling the list does not map a table along the way.
    const QSignalBlocker blocker(cbbTable);
    const QString text = cbbTable->currentText();
    cbbTable->clear();
    cbbTable->addItems(
        ToQStringList(ListTables(FWizard.Dialect().Operator(), ToUtf8(cbbSchema->currentText()))));
    // No list entry is chosen and the old text is put back, so the name typed or picked stays
    // while the list now shows the current schema's tables.
    cbbTable->setCurrentIndex(-1);
    cbbTable->setEditText(text);
}

void TSetTableDlg::cbbSchemaChange() {
    // An empty schema text reloads nothing.
    if (!cbbSchema->currentText().isEmpty()) {
        LoadTables();
        // The mapping follows the table of that name in the schema now chosen.
        if (!cbbTable->currentText().isEmpty()) {
            cbbTableChange();
        }
    }
}

void TSetTableDlg::RefreshExcelColumns() {
    FSamples.clear();
    const TImportController& controller = FWizard.Controller();
    // Samples are read only when the Date Format column is shown and a workbook is open.
    if (FDateFormats->Shown() && controller.HasWorkbook()) {
        try {
            const TSheetPreview preview = controller.Preview();
            if (!preview.Rows.empty()) {
                for (const std::u16string& text : preview.Rows.front()) {
                    FSamples.push_back(Utf16ToUtf8(text));
                }
            }
        } catch (const std::exception&) {
            // No proposals: page 1 showed the same rows, and a run reports a cell it cannot read.
            FSamples.clear();
        }
    }
    // The model is reloaded even when no samples were read.
    FFieldModel->Reload();
}

void TSetTableDlg::cbbTableChange() {
    const TMappingKind mapped = FWizard.Controller().SetTable(ToUtf8(cbbSchema->currentText()),
                                                              ToUtf8(cbbTable->currentText()));
    // Date formats are proposed only when SetTable's result is not TMappingKind::None.
    if (mapped != TMappingKind::None) {
        FFieldModel->ProposeDateFormats();
    }
    FFieldModel->Reload();
}

void TSetTableDlg::btnNewClick() {
    const TImportController& controller = FWizard.Controller();
    // The proposed columns use the creator's default data type, and the table name starts as the
    // sheet's name.
    FCreateTable->SetColumns(controller.ProposeTable(FTableCreator->DefaultDataType()));
    FCreateTable->SetTableName(ToQString(controller.Session().Sheet));
    FCreateTable->SetSchema(cbbSchema->currentText());
    FCreateTable->FillGrid();
    // Cancelling leaves the table list and the mapping as they were.
    if (!FCreateTable->Execute()) {
        return;
    }
    const QString table = FCreateTable->GetTableName();
    // The table list follows the schema the table was made in.
    if (FCreateTable->ShowSchemaIn(*cbbSchema)) {
        LoadTables();
    }
    {
        // Blocked so that adding and choosing the new name does not map it; cbbTableChange below
        // maps it once.
        const QSignalBlocker blocker(cbbTable);
        cbbTable->addItem(table);
        cbbTable->setCurrentText(table);
    }
    cbbTableChange();
}

void TSetTableDlg::btnBackClick() {
    FWizard.Page1().ShowInsteadOf(*this);
}

void TSetTableDlg::btnNextClick() {
    // Schema and table are written into the session before validation, so they stay there even
    // when Next is refused.
    TExcelLoadConfig& session = FWizard.Session();
    session.Schema = ToUtf8(cbbSchema->currentText());
    session.Table = ToUtf8(cbbTable->currentText());
    if (const auto problem = ValidateSession(session, spMapping)) {
        ShowMessage(problem->Message);
        if (problem->Place == TSessionProblem::TPlace::Table) {
            cbbTable->setFocus();
            return;
        }
        const int row = problem->FieldIndex;
        FieldGrid->setFocus();
        // The row above the faulty one goes to the top, so the faulty row shows with one row of
        // context. FieldIndex 5 puts row 4 at the top and selects row 5, and row 0 simply stays at
        // the top.
        FieldGrid->scrollTo(FFieldModel->index(std::max(0, row - 1), TFieldMapModel::colExcel),
                            QAbstractItemView::PositionAtTop);
        FieldGrid->clearSelection();
        FieldGrid->selectRow(row);
        return;
    }
    // The page is shown first, and FillPreview then reads the session just validated.
    FWizard.Page3().ShowInsteadOf(*this);
    FWizard.Page3().FillPreview();
}

}  // namespace tavrio
