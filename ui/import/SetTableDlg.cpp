#include "ui/import/SetTableDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "database/DataOperator.h"
#include "database/TableCreator.h"
#include "engine/Config.h"
#include "engine/ExcelLoadConfig.h"
#include "input/ExcelReader.h"
#include "platform/IntegerText.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"
#include "ui/common/Guarded.h"
#include "ui/common/QtText.h"
#include "ui/database/ComboDelegate.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/database/DataOperatorUi.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/PreviewDlg.h"

namespace tavrio {

namespace {

QString CellText(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item != nullptr ? item->text() : QString();
}

}  // namespace

TSetTableDlg::TSetTableDlg(TImportWizard& wizard)
    : TWizardPage(wizard, 2, tr("Select Table")),
      FConfig(std::make_unique<TConfig>(wizard.Data())),
      FTableCreator(FConfig->CreateTableCreator()) {
    setObjectName(QStringLiteral("SetTableDlg"));
    FCreateTable = new TCreateTableDlg(this);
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
    FieldGrid = new QTableWidget(0, 5, this);
    FieldGrid->setObjectName(QStringLiteral("FieldGrid"));
    FieldGrid->setAccessibleName(lblMap->text());
    lblMap->setBuddy(FieldGrid);
    FieldGrid->setHorizontalHeaderLabels(
        {tr("Excel Column"), tr("Table Field"), tr("Type"), tr("Date Format"), tr("NULLIF")});
    FieldGrid->verticalHeader()->setDefaultSectionSize(25);
    FieldGrid->setColumnWidth(colExcel, 130);
    FieldGrid->horizontalHeader()->setSectionResizeMode(colField, QHeaderView::Stretch);
    FieldGrid->setColumnWidth(colType, 60);
    FieldGrid->setColumnWidth(colDateFormat, 100);
    FieldGrid->setColumnWidth(colNullIf, 70);
    // The Table Field cells: a drop-down list of the chosen table's fields.
    const auto tableFields = [this](const QModelIndex&) {
        return QStringList{QString()} + ToQStringList(FFieldNames);
    };
    FieldGrid->setItemDelegateForColumn(colField, new TComboDelegate(tableFields, false, this));
    FieldGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Body()->addWidget(FieldGrid, 1);

    btnBack = AddButton("btnBack", tr("Back"));
    btnNext = AddButton("btnNext", tr("Next"));
    btnNext->setDefault(true);
    btnCancel = AddButton("btnCancel", tr("Cancel"));

    // What the dialect does not support is hidden.
    FieldGrid->setColumnHidden(colDateFormat, !FConfig->HasDateFormats);
    FieldGrid->setColumnHidden(colType, !FConfig->HasFieldTypes);
    lblSchema->setVisible(FConfig->HasSchemas);
    cbbSchema->setVisible(FConfig->HasSchemas);

    TDataOperator& dataOperator = FConfig->Operator();
    if (dataOperator.IsConnected()) {
        cbbSchema->addItems(ToQStringList(dataOperator.GetSchemaList()));
        const QString defaultSchema = ToQString(dataOperator.GetDefaultSchema());
        cbbSchema->setCurrentIndex(defaultSchema.isEmpty() ? 0
                                                           : cbbSchema->findText(defaultSchema));
        LoadTables();
    }

    connect(cbbSchema, &QComboBox::currentTextChanged, this,
            Guarded([this] { cbbSchemaChange(); }));
    connect(cbbTable, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (cbbTable->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) {
            RunGuarded([this] { cbbTableChange(); });
        }
    });
    connect(cbbTable->lineEdit(), &QLineEdit::returnPressed, this, Guarded([this] {
                if (!cbbTable->currentText().isEmpty()) {
                    cbbTableChange();
                }
            }));
    connect(FieldGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (column == colField) {
            RunGuarded([this, row] { FieldChosen(row); });
        }
    });
    connect(btnNew, &QPushButton::clicked, this, Guarded([this] { btnNewClick(); }));
    connect(btnBack, &QPushButton::clicked, this, Guarded([this] { btnBackClick(); }));
    connect(btnNext, &QPushButton::clicked, this, Guarded([this] { btnNextClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &TSetTableDlg::close);
}

TSetTableDlg::~TSetTableDlg() = default;

void TSetTableDlg::LoadTables() {
    const QSignalBlocker blocker(cbbTable);
    const QString text = cbbTable->currentText();
    cbbTable->clear();
    cbbTable->addItems(
        ToQStringList(ListTables(FConfig->Operator(), ToUtf8(cbbSchema->currentText()))));
    cbbTable->setCurrentIndex(-1);
    cbbTable->setEditText(text);
}

void TSetTableDlg::cbbSchemaChange() {
    if (!cbbSchema->currentText().isEmpty()) {
        LoadTables();
    }
}

void TSetTableDlg::RefreshExcelColumns() {
    const TExcelLoadConfig& session = FWizard.Session();
    TExcelReader& reader = FWizard.Reader();
    const QSignalBlocker blocker(FieldGrid);
    FieldGrid->setRowCount(static_cast<int>(session.Columns.size()));
    for (std::size_t i = 0; i < session.Columns.size(); ++i) {
        QString name;
        const auto column = ParseInteger(session.Columns[i]);
        if (column && *column >= 1 && *column <= reader.GetColumnCount()) {
            name = ToQString(reader.GetColumnName(*column));
        }
        auto* item = new QTableWidgetItem(name);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        FieldGrid->setItem(static_cast<int>(i), colExcel, item);
    }
}

void TSetTableDlg::SetRow(int row, const TMappedField& values) {
    FieldGrid->setItem(row, colField, new QTableWidgetItem(ToQString(values.Field)));
    auto* type = new QTableWidgetItem(ToQString(values.Type));
    type->setFlags(type->flags() & ~Qt::ItemIsEditable);
    FieldGrid->setItem(row, colType, type);
    FieldGrid->setItem(row, colDateFormat, new QTableWidgetItem(ToQString(values.DateFormat)));
    FieldGrid->setItem(row, colNullIf, new QTableWidgetItem(ToQString(values.NullIf)));
}

void TSetTableDlg::cbbTableChange() {
    TDataOperator& dataOperator = FConfig->Operator();
    const std::string schema = ToUtf8(cbbSchema->currentText());
    FFieldTypes = dataOperator.GetFieldTypes(schema, ToUtf8(cbbTable->currentText()));
    FFieldNames = dataOperator.GetFieldNames(FFieldTypes);

    {
        const QSignalBlocker blocker(FieldGrid);
        FieldGrid->setRowCount(0);
    }
    RefreshExcelColumns();
    std::vector<std::string> names;
    for (int row = 0; row < FieldGrid->rowCount(); ++row) {
        names.push_back(ToUtf8(CellText(*FieldGrid, row, colExcel)));
    }
    std::vector<TMappedField> rows(names.size());
    AutoMapFields(names, FFieldTypes, FWizard.Session().Header, rows);
    const QSignalBlocker blocker(FieldGrid);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SetRow(static_cast<int>(i), rows[i]);
    }
}

void TSetTableDlg::FieldChosen(int row) {
    const std::string field = ToUtf8(CellText(*FieldGrid, row, colField));
    if (field.empty()) {
        return;
    }
    const QSignalBlocker blocker(FieldGrid);
    auto* type = new QTableWidgetItem(ToQString(FFieldTypes.Value(field)));
    type->setFlags(type->flags() & ~Qt::ItemIsEditable);
    FieldGrid->setItem(row, colType, type);
}

std::vector<TMappedField> TSetTableDlg::MapRows() const {
    std::vector<TMappedField> rows;
    for (int row = 0; row < FieldGrid->rowCount(); ++row) {
        rows.push_back({ToUtf8(CellText(*FieldGrid, row, colField)),
                        ToUtf8(CellText(*FieldGrid, row, colType)),
                        ToUtf8(CellText(*FieldGrid, row, colDateFormat)),
                        ToUtf8(CellText(*FieldGrid, row, colNullIf))});
    }
    return rows;
}

void TSetTableDlg::btnNewClick() {
    TExcelReader& reader = FWizard.Reader();
    const TExcelLoadConfig& session = FWizard.Session();
    std::vector<std::string> names;
    const std::int32_t count = reader.GetBackend() != nullptr ? reader.GetColumnCount() : 0;
    for (std::int32_t column = 1; column <= count; ++column) {
        names.push_back(Utf16ToUtf8(reader.GetColumnName(column)));
    }
    const TNameValueList columns =
        ProposeTableColumns(names, session.Header, FTableCreator->DefaultDataType());
    FCreateTable->SetColumns(columns);
    FCreateTable->SetTableName(ToQString(session.Sheet));
    FCreateTable->FillGrid();
    if (!FCreateTable->Execute()) {
        return;
    }
    const QString table = FCreateTable->GetTableName();
    {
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
    const std::string table = ToUtf8(cbbTable->currentText());
    const std::vector<TMappedField> rows = MapRows();
    if (const auto problem = CheckTableMapping(table, rows)) {
        ShowMessage(problem->Message);
        if (problem->Row == 0) {
            cbbTable->setFocus();
            return;
        }
        FieldGrid->setFocus();
        FieldGrid->scrollToItem(FieldGrid->item(std::max(0, problem->Row - 2), colExcel),
                                QAbstractItemView::PositionAtTop);
        FieldGrid->clearSelection();
        FieldGrid->selectRow(problem->Row - 1);
        return;
    }
    StoreTableMapping(FWizard.Session(), ToUtf8(cbbSchema->currentText()), table, rows,
                      FConfig->HasDateFormats);
    FWizard.Page3().ShowInsteadOf(*this);
    FWizard.Page3().FillPreview();
}

}  // namespace tavrio
