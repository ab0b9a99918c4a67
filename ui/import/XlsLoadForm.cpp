#include "ui/import/XlsLoadForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

#include "database/DataOperator.h"
#include "database/TableCreator.h"
#include "engine/SheetPreview.h"
#include "platform/IntegerText.h"
#include "platform/UiServices.h"
#include "ui/common/Buttons.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/Guarded.h"
#include "ui/common/QtText.h"
#include "ui/database/ComboDelegate.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/database/DataOperatorUi.h"
#include "ui/import/SaveSqlDlg.h"
#include "ui/import/SelectColumnsDlg.h"
#include "ui/import/WizardChecks.h"
#include "ui/import/XlsLoadRun.h"

namespace tavrio {

namespace {

enum TFieldColumn { fcField = 0, fcType, fcDateFormat, fcNullIf };

// Column widths fitted to the text stop growing here, unless the last text written widens them.
constexpr int kMaxFittedWidth = 200;

QLabel* SectionHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel* BuddyLabel(const QString& text, const char* name, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    buddy->setAccessibleName(text.trimmed());
    return label;
}

QTableWidget* StringGrid(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* grid = new QTableWidget(0, 0, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(accessibleName);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->horizontalHeader()->setDefaultSectionSize(48);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->setWordWrap(false);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    return grid;
}

QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item != nullptr ? item->text() : QString();
}

void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = grid->item(row, column)) {
        item->setText(text);
    } else {
        grid->setItem(row, column, new QTableWidgetItem(text));
    }
}

}  // namespace

TXlsLoadForm::TXlsLoadForm(TDataOperator& dataOperator, QWidget* parent)
    : TImportWindow(parent),
      FRun(std::make_shared<TXlsLoadRun>(dataOperator)),
      FSelectColumns(new TSelectColumnsDlg(this)),
      FSaveSql(new TSaveSqlDlg(this)),
      FCreateTable(new TCreateTableDlg(this)) {
    setObjectName(QStringLiteral("XlsLoadForm"));
    setWindowTitle(tr("Import Excel"));
    setAccessibleName(windowTitle());
    BuildLayout();

    FTableCreator = FRun->Config.CreateTableCreator();
    FCreateTable->SetCreator(FTableCreator.get());
    FRun->Monitor.SetProgressBar(pbImport);
    FRun->Monitor.SetMessageLabel(lblMessage);
    FRun->Monitor.SetNoticeLabel(lblNotify);
    FRun->Monitor.SetPercentLabel(lblPercent);
    FRun->LogView.SetMemo(memOutput);

    // What the dialect does not support stays hidden; the Type column is filled all the same.
    FieldGrid->setColumnHidden(fcDateFormat, !FRun->Config.HasDateFormats);
    FieldGrid->setColumnHidden(fcType, !FRun->Config.HasFieldTypes);
    lblSchema->setVisible(FRun->Config.HasSchemas);
    cbbSchema->setVisible(FRun->Config.HasSchemas);

    ConnectControls();
    SetRunning(false);
    resize(870, 569);
}

TXlsLoadForm::~TXlsLoadForm() {
    // A run still on the call stack ends at its next row and then touches nothing of the form.
    FRun->Closing = true;
    FRun->Loader.SetLogToMemo(false);
    FRun->Loader.Stop();
}

void TXlsLoadForm::BuildLayout() {
    auto* upper = new QWidget(this);
    upper->setObjectName(QStringLiteral("pnlTop"));
    auto* sections = new QHBoxLayout(upper);
    sections->setContentsMargins(4, 4, 4, 4);
    sections->addWidget(BuildSourceSection(), 5);
    sections->addWidget(BuildTableSection(), 4);
    sections->addWidget(BuildImportSection(), 0);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(upper);
    splitter->addWidget(BuildLowerPages());
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    auto* font = new QAction(tr("Font"), this);
    font->setObjectName(QStringLiteral("mniFont1"));
    connect(font, &QAction::triggered, this, &TXlsLoadForm::mniFont1Click);
    SheetGrid->addAction(font);
    PreviewGrid->addAction(font);
}

QWidget* TXlsLoadForm::BuildSourceSection() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("pnlSource"));
    edtFilename = new TFileNameEdit(box);
    edtFilename->SetNames(QStringLiteral("edtFilename"), tr("Excel file"));
    edtFilename->SetFilter(QStringLiteral("Excel files (*.xls,*.xlsx)|*.xls;*.xlsx"));
    edtFilename->SetDialogCaption(tr("Select an Excel file"));
    cbbSheet = new QComboBox(box);
    cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
    cbbSheet->setEditable(true);
    cbbSheet->setInsertPolicy(QComboBox::NoInsert);
    cbbSheet->setMinimumContentsLength(12);
    lblRows = new QLabel(box);
    lblRows->setObjectName(QStringLiteral("lblRows"));
    lblRows->setAccessibleName(tr("Rows"));
    lblRows->setMinimumWidth(
        lblRows->fontMetrics().horizontalAdvance(QStringLiteral("0000000 Rows")));
    chkHeader = new QCheckBox(tr("Fieldname in Header"), box);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setAccessibleName(chkHeader->text());
    btnSelectColumn = Button(tr("Select Columns"), "btnSelectColumn", box);
    SheetGrid = StringGrid("SheetGrid", tr("Sheet"), box);

    auto* heading = SectionHeading(tr("1. Select an Excel file"), box);
    heading->setObjectName(QStringLiteral("lblStep1"));
    heading->setBuddy(edtFilename->Edit());
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(BuddyLabel(tr("Sheet"), "lblSheet", cbbSheet, box));
    sheetRow->addWidget(cbbSheet, 1);
    sheetRow->addWidget(lblRows);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(chkHeader);
    optionRow->addStretch(1);
    optionRow->addWidget(btnSelectColumn);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading);
    layout->addWidget(edtFilename);
    layout->addLayout(sheetRow);
    layout->addLayout(optionRow);
    layout->addWidget(SheetGrid, 1);
    return box;
}

QWidget* TXlsLoadForm::BuildTableSection() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("pnlTable"));
    cbbSchema = new QComboBox(box);
    cbbSchema->setObjectName(QStringLiteral("cbbSchema"));
    cbbTable = new QComboBox(box);
    cbbTable->setObjectName(QStringLiteral("cbbTable"));
    cbbTable->setEditable(true);
    cbbTable->setInsertPolicy(QComboBox::NoInsert);
    cbbTable->setMinimumContentsLength(14);
    btnNew = Button(tr("New"), "btnNew", box);
    btnRefresh = Button(tr("Refresh"), "btnRefresh", box);
    btnShowData = Button(tr("Show Data"), "btnShowData", box);
    btnShowCount = Button(tr("Show Count"), "btnShowCount", box);
    FieldGrid = new QTableWidget(0, 4, box);
    FieldGrid->setObjectName(QStringLiteral("FieldGrid"));
    FieldGrid->setHorizontalHeaderLabels(
        {tr("Field"), tr("Type"), tr("Date Format"), tr("NULLIF")});
    FieldGrid->setColumnWidth(fcField, 159);
    FieldGrid->setColumnWidth(fcType, 151);
    FieldGrid->setColumnWidth(fcDateFormat, 172);
    FieldGrid->horizontalHeader()->setStretchLastSection(true);
    FieldGrid->verticalHeader()->setDefaultSectionSize(FieldGrid->fontMetrics().height() + 8);
    FieldGrid->verticalHeader()->setMinimumWidth(24);
    FieldGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FieldGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FieldGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FieldGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    FieldGrid->setItemDelegateForColumn(
        fcField,
        new TComboDelegate([this](const QModelIndex&) { return ToQStringList(FFieldNames); }, true,
                           FieldGrid));
    FieldGrid->setItemDelegateForColumn(
        fcDateFormat,
        new TComboDelegate([](const QModelIndex&) { return QStringList(); }, true, FieldGrid));

    auto* heading = SectionHeading(tr("2. Select a table"), box);
    heading->setObjectName(QStringLiteral("lblStep2"));
    heading->setBuddy(cbbTable);
    lblSchema = BuddyLabel(tr("Schema"), "lblSchema", cbbSchema, box);
    auto* grid = new QGridLayout;
    grid->addWidget(lblSchema, 0, 0);
    grid->addWidget(cbbSchema, 0, 1);
    grid->addWidget(BuddyLabel(tr("Table"), "lblTable", cbbTable, box), 1, 0);
    grid->addWidget(cbbTable, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnNew, btnRefresh, btnShowData, btnShowCount}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(BuddyLabel(tr("Fields"), "lblFields", FieldGrid, box));
    layout->addWidget(FieldGrid, 1);
    return box;
}

QWidget* TXlsLoadForm::BuildImportSection() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("pnlImport"));
    cbbLoadRows = new QComboBox(box);
    cbbLoadRows->setObjectName(QStringLiteral("cbbLoadRows"));
    cbbLoadRows->addItems({QStringLiteral("All"), QStringLiteral("Part")});
    edtLoadRows = new QSpinBox(box);
    edtLoadRows->setObjectName(QStringLiteral("edtLoadRows"));
    edtLoadRows->setAccessibleName(tr("Rows to load"));
    edtLoadRows->setMaximum(0);
    edtSkipRows = new QSpinBox(box);
    edtSkipRows->setObjectName(QStringLiteral("edtSkipRows"));
    edtSkipRows->setMaximum(0);
    cbbLoadType = new QComboBox(box);
    cbbLoadType->setObjectName(QStringLiteral("cbbLoadType"));
    cbbLoadType->setEditable(true);
    cbbLoadType->setInsertPolicy(QComboBox::NoInsert);
    cbbLoadType->addItems(
        {QStringLiteral("Append"), QStringLiteral("Replace"), QStringLiteral("Update")});
    cbbUpdateKey = new QComboBox(box);
    cbbUpdateKey->setObjectName(QStringLiteral("cbbUpdateKey"));
    cbbUpdateKey->setEditable(true);
    cbbUpdateKey->setInsertPolicy(QComboBox::NoInsert);
    lblUpdateKey = BuddyLabel(tr("Update Key"), "lblUpdateKey", cbbUpdateKey, box);
    btnImport = Button(tr("Import"), "btnImport", box);
    btnSaveSql = Button(tr("Save to Sql"), "btnSaveSql", box);
    btnStop = Button(tr("Stop"), "btnStop", box);
    btnHelp = Button(tr("&Help"), "btnHelp", box);
    btnHelp->setAccessibleName(tr("Help"));

    auto* heading = SectionHeading(tr("3. Import data"), box);
    heading->setObjectName(QStringLiteral("lblStep3"));
    heading->setBuddy(cbbLoadRows);
    auto* grid = new QGridLayout;
    grid->addWidget(BuddyLabel(tr("Load Rows "), "lblLoadRows", cbbLoadRows, box), 0, 0);
    grid->addWidget(cbbLoadRows, 0, 1);
    grid->addWidget(edtLoadRows, 1, 1);
    grid->addWidget(BuddyLabel(tr("Skip Rows"), "lblSkipRows", edtSkipRows, box), 2, 0);
    grid->addWidget(edtSkipRows, 2, 1);
    grid->addWidget(BuddyLabel(tr("Load Type "), "lblLoadType", cbbLoadType, box), 3, 0);
    grid->addWidget(cbbLoadType, 3, 1);
    grid->addWidget(lblUpdateKey, 4, 0);
    grid->addWidget(cbbUpdateKey, 4, 1);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addStretch(1);
    for (QPushButton* button : {btnImport, btnSaveSql, btnStop, btnHelp}) {
        layout->addWidget(button);
    }
    return box;
}

QWidget* TXlsLoadForm::BuildLowerPages() {
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->setAccessibleName(tr("Pages"));

    PreviewGrid = StringGrid("PreviewGrid", tr("Preview"), pgc1);
    PreviewGrid->setSelectionBehavior(QAbstractItemView::SelectColumns);
    pgc1->addTab(PreviewGrid, tr("Preview"));

    auto* importPage = new QWidget(pgc1);
    importPage->setObjectName(QStringLiteral("tsImport"));
    lblNotify = new QLabel(importPage);
    lblNotify->setObjectName(QStringLiteral("lblNotify"));
    lblNotify->setAccessibleName(tr("Notice"));
    lblNotify->setStyleSheet(QStringLiteral("color: red;"));
    pbImport = new QProgressBar(importPage);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->setAccessibleName(tr("Progress"));
    pbImport->setTextVisible(false);
    pbImport->setMaximum(0);
    pbImport->setMinimum(0);
    pbImport->setValue(0);
    lblPercent = new QLabel(importPage);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblPercent->setAccessibleName(tr("Percent"));
    lblMessage = new QLabel(importPage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAccessibleName(tr("Message"));
    auto* under = new QHBoxLayout;
    under->addWidget(lblPercent);
    under->addSpacing(16);
    under->addWidget(lblMessage, 1);
    auto* importLayout = new QVBoxLayout(importPage);
    importLayout->addWidget(lblNotify);
    importLayout->addWidget(pbImport);
    importLayout->addLayout(under);
    importLayout->addStretch(1);
    pgc1->addTab(importPage, tr("Import"));

    auto* logPage = new QWidget(pgc1);
    logPage->setObjectName(QStringLiteral("tsLog"));
    auto* bar = new QToolBar(logPage);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    edtLogFile = new TFileNameEdit(logPage);
    edtLogFile->SetNames(QStringLiteral("edtLogFile"), tr("Save Message To Log File"));
    edtLogFile->SetFilter(QStringLiteral("Log files (*.log)|*.log"));
    edtLogFile->SetDialogKind(TFileDialogRequest::TKind::Save);
    edtLogFile->SetDefaultExtension(QStringLiteral("log"));
    auto* logLabel = new QLabel(tr(" Save Message To Log File   "), logPage);
    logLabel->setObjectName(QStringLiteral("lblLogFile"));
    logLabel->setBuddy(edtLogFile->Edit());
    bar->addWidget(logLabel);
    bar->addWidget(edtLogFile);
    memOutput = new QPlainTextEdit(logPage);
    memOutput->setObjectName(QStringLiteral("memOutput"));
    memOutput->setAccessibleName(tr("Log"));
    memOutput->setReadOnly(true);
    memOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memOutput->setMaximumBlockCount(200000);
    auto* logLayout = new QVBoxLayout(logPage);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(bar);
    logLayout->addWidget(memOutput, 1);
    pgc1->addTab(logPage, tr("Log"));
    return pgc1;
}

void TXlsLoadForm::ConnectControls() {
    connect(edtFilename->Edit(), &QLineEdit::textChanged, this, &TXlsLoadForm::edtFilenameChange);
    connect(cbbSheet, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling) {
            cbbSheetChange();
        }
    });
    connect(cbbSheet->lineEdit(), &QLineEdit::returnPressed, this, &TXlsLoadForm::cbbSheetChange);
    connect(chkHeader, &QCheckBox::toggled, this, [this] {
        if (!FFilling) {
            chkHeaderClick();
        }
    });
    connect(btnSelectColumn, &QPushButton::clicked, this, &TXlsLoadForm::btnSelectColumnClick);
    connect(SheetGrid, &QTableWidget::currentCellChanged, this,
            [this](int, int column) { SheetGridSelectCell(column); });

    connect(cbbSchema, &QComboBox::currentTextChanged, this, &TXlsLoadForm::cbbSchemaChange);
    connect(cbbTable, &QComboBox::currentTextChanged, this, [this] {
        if (!FFilling) {
            cbbTableChange();
        }
    });
    connect(cbbTable->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (!cbbTable->currentText().isEmpty()) {
            ApplyTable();
        }
    });
    connect(btnRefresh, &QPushButton::clicked, this, &TXlsLoadForm::LoadTableList);
    connect(btnNew, &QPushButton::clicked, this, &TXlsLoadForm::btnNewClick);
    connect(btnShowData, &QPushButton::clicked, this, &TXlsLoadForm::btnShowDataClick);
    connect(btnShowCount, &QPushButton::clicked, this, &TXlsLoadForm::btnShowCountClick);
    connect(FieldGrid, &QTableWidget::cellChanged, this, &TXlsLoadForm::FieldCellChanged);
    connect(FieldGrid, &QTableWidget::currentCellChanged, this,
            [this](int row) { FieldGridRowChanged(row); });

    connect(cbbLoadRows, &QComboBox::currentIndexChanged, this, &TXlsLoadForm::cbbLoadRowsChange);
    connect(cbbLoadType, &QComboBox::currentTextChanged, this, &TXlsLoadForm::cbbLoadTypeChange);
    connect(btnImport, &QPushButton::clicked, this, [this] { RunImport(TImportTarget::Database); });
    connect(btnSaveSql, &QPushButton::clicked, this, [this] { RunImport(TImportTarget::Script); });
    connect(btnStop, &QPushButton::clicked, this, &TXlsLoadForm::StopImport);
    connect(btnHelp, &QPushButton::clicked, this, Guarded([this] { btnHelpClick(); }));
    cbbLoadRowsChange();
    cbbLoadTypeChange();
}

// ---- Source side ----

QString TXlsLoadForm::OpenWorkbook() const {
    return FRun->Reader ? ToQString(FRun->Reader->GetFileName()) : QString();
}

void TXlsLoadForm::edtFilenameChange() {
    const QString fileName = edtFilename->FileName();
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            std::shared_ptr<TExcelReader> reader = tavrio::OpenWorkbook(ToUtf8(fileName));
            FRun->Reader = std::move(reader);
            QStringList sheets = ToQStringList(FRun->Reader->GetSheetNames());
            sheets.prepend(QStringLiteral("All"));
            FFilling = true;
            cbbSheet->clear();
            cbbSheet->addItems(sheets);
            FFilling = false;
        } catch (const std::exception& e) {
            FFilling = false;
            QApplication::restoreOverrideCursor();
            QString message = ToQString(e.what());
            if (!message.contains(fileName)) {
                message = fileName + QStringLiteral(": ") + message;
            }
            ShowMessage(ToUtf8(message));
            return;
        }
        QApplication::restoreOverrideCursor();
    }
    if (cbbSheet->count() > 1) {
        FFilling = true;
        cbbSheet->setCurrentIndex(1);
        FFilling = false;
        cbbSheetChange();
    }
}

void TXlsLoadForm::cbbSheetChange() {
    if (cbbSheet->count() == 0 || !FRun->Reader) {
        return;
    }
    try {
        const bool all = cbbSheet->currentText().toUpper() == QStringLiteral("ALL");
        const TSheetSummary summary =
            SelectPreviewSheet(*FRun->Reader, all, std::max(cbbSheet->currentIndex() - 1, 0));
        lblRows->setText(QString::number(summary.RowCount) + QStringLiteral(" Rows"));
        FSheetColumnNames = summary.ColumnNames;
        ResetColumnSelection();
        FFilling = true;
        chkHeader->setChecked(summary.LooksLikeHeader);
        FFilling = false;
    } catch (const std::exception& e) {
        FFilling = false;
        HandleException(e.what());
        return;
    }
    FillPreview();
}

void TXlsLoadForm::ResetColumnSelection() {
    FSelectColumns->ClearColumns();
    for (std::size_t i = 0; i < FSheetColumnNames.size(); ++i) {
        FSelectColumns->AddColumn(ToQString(ColumnCaption(static_cast<std::int32_t>(i + 1))),
                                  ToQString(FSheetColumnNames[i]));
    }
    FSelectColumns->GetSelectedColumns(FColumns);
}

void TXlsLoadForm::chkHeaderClick() {
    FillPreview();
}

std::vector<std::string> TXlsLoadForm::ColumnNamesOf(
    const std::vector<std::string>& columns) const {
    std::vector<std::string> names;
    for (const std::string& entry : columns) {
        const std::optional<std::int32_t> number = ParseInteger(entry);
        const bool known =
            number && *number >= 1 && static_cast<std::size_t>(*number) <= FSheetColumnNames.size();
        names.push_back(known ? FSheetColumnNames[static_cast<std::size_t>(*number - 1)]
                              : std::string());
    }
    return names;
}

int TXlsLoadForm::FittedWidth(const QTableWidget* grid, const QString& text) const {
    // The grid font's size in points per character, or what the text needs on screen with the
    // cell's margins when that is more (a screen font wider than the points suggest).
    const int byPoints = FFontPoints * static_cast<int>(text.size());
    const int onScreen = text.isEmpty() ? 0 : grid->fontMetrics().horizontalAdvance(text) + 12;
    return std::max(byPoints, onScreen);
}

void TXlsLoadForm::FitColumn(QTableWidget* grid, int column, const QString& text) {
    const int width = grid->columnWidth(column);
    const int needed = FittedWidth(grid, text);
    if (width <= kMaxFittedWidth && needed > width) {
        grid->setColumnWidth(column, needed);
    } else if (width > kMaxFittedWidth) {
        grid->setColumnWidth(column, kMaxFittedWidth);
    }
}

void TXlsLoadForm::FitColumns() {
    for (QTableWidget* grid : {SheetGrid, PreviewGrid}) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            grid->setColumnWidth(column, grid->horizontalHeader()->defaultSectionSize());
        }
    }
    // The sheet grid's headings are the sheet's first row: a heading sets its column's width.
    for (int column = 0; column < SheetGrid->columnCount(); ++column) {
        const QTableWidgetItem* heading = SheetGrid->horizontalHeaderItem(column);
        if (heading != nullptr && !heading->text().isEmpty()) {
            SheetGrid->setColumnWidth(column, FittedWidth(SheetGrid, heading->text()));
        }
    }
    for (QTableWidget* grid : {SheetGrid, PreviewGrid}) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                FitColumn(grid, column, CellText(grid, row, column));
            }
        }
    }
}

void TXlsLoadForm::FillPreview() {
    if (!FRun->Reader || FRun->Reader->GetSheetCount() < 1) {
        return;
    }
    try {
        const std::int32_t rowCount = FRun->Reader->GetRowCount();
        edtLoadRows->setMaximum(rowCount);
        edtSkipRows->setMaximum(rowCount);
        const bool header = chkHeader->isChecked();
        const std::vector<std::int32_t> columns = ColumnNumbers(FColumns);
        const int count = static_cast<int>(columns.size());
        SetFieldRowCount(count);
        const TSheetPreview preview = ReadSheetPreview(*FRun->Reader, columns, header);
        const int rows = static_cast<int>(preview.Rows.size());
        for (QTableWidget* grid : {SheetGrid, PreviewGrid}) {
            grid->clear();
            grid->setColumnCount(count);
            grid->setRowCount(rows);
        }
        QStringList headings;
        for (int i = 0; i < count; ++i) {
            const QString heading =
                header ? ToQString(preview.Headings[static_cast<std::size_t>(i)]) : QString();
            headings.append(heading);
        }
        SheetGrid->setHorizontalHeaderLabels(headings);
        QStringList blank;
        for (int i = 0; i < count; ++i) {
            blank.append(CellText(FieldGrid, i, fcField));
        }
        PreviewGrid->setHorizontalHeaderLabels(blank);
        for (int row = 0; row < rows; ++row) {
            const auto& cells = preview.Rows[static_cast<std::size_t>(row)];
            for (int i = 0; i < count; ++i) {
                const QString text = ToQString(cells[static_cast<std::size_t>(i)]);
                SheetGrid->setItem(row, i, new QTableWidgetItem(text));
                PreviewGrid->setItem(row, i, new QTableWidgetItem(text));
            }
        }
        FitColumns();
    } catch (const std::exception& e) {
        HandleException(e.what());
    }
}

void TXlsLoadForm::btnSelectColumnClick() {
    if (FSelectColumns->Execute()) {
        FSelectColumns->GetSelectedColumns(FColumns);
        SetFieldRowCount(static_cast<int>(FColumns.size()));
        AutoMapFields();
        FillPreview();
    } else {
        FSelectColumns->SetSelectedColumns(FColumns);
    }
}

void TXlsLoadForm::SheetGridSelectCell(int column) {
    if (column >= 0 && column < FieldGrid->rowCount()) {
        FieldGrid->clearSelection();
        FieldGrid->selectRow(column);
        FieldGrid->scrollTo(FieldGrid->model()->index(column, 0), QAbstractItemView::PositionAtTop);
    }
}

void TXlsLoadForm::mniFont1Click() {
    QFont initial = QApplication::font();
    initial.setPointSize(8);
    QFontDialog dialog(initial, this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (ExecModal(dialog) != QDialog::Accepted) {
        return;
    }
    const QFont font = dialog.selectedFont();
    FFontPoints = font.pointSize() > 0 ? font.pointSize() : 8;
    SheetGrid->setFont(font);
    PreviewGrid->setFont(font);
    for (QTableWidget* grid : {SheetGrid, PreviewGrid}) {
        grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    }
    FitColumns();
}

// ---- Target side ----

void TXlsLoadForm::FillSchemaList(const std::vector<std::string>& schemas,
                                  const std::string& defaultSchema) {
    const QSignalBlocker blocker(cbbSchema);
    cbbSchema->clear();
    cbbSchema->addItems(ToQStringList(schemas));
    cbbSchema->setCurrentIndex(cbbSchema->findText(ToQString(defaultSchema)));
}

void TXlsLoadForm::cbbSchemaChange() {
    if (!cbbSchema->currentText().isEmpty()) {
        LoadTableList();
    }
}

void TXlsLoadForm::LoadTableList() {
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
    FSaveSql->SetFileName(cbbTable->currentText().toLower() + QStringLiteral(".sql"));
    ApplyTable();
}

void TXlsLoadForm::ApplyTable() {
    const std::string table = ToUtf8(cbbTable->currentText());
    FFieldTypes.Clear();
    if (!table.empty() && FRun->Config.Operator().IsConnected()) {
        try {
            FFieldTypes =
                FRun->Config.Operator().GetFieldTypes(ToUtf8(cbbSchema->currentText()), table);
        } catch (const std::exception&) {
            FFieldTypes.Clear();  // a name that is no table gives no fields
        }
    }
    FFieldNames = FRun->Config.Operator().GetFieldNames(FFieldTypes);
    SetFieldRowCount(0);
    SetFieldRowCount(static_cast<int>(FColumns.size()));
    const QString key = cbbUpdateKey->currentText();
    cbbUpdateKey->clear();
    cbbUpdateKey->addItems(ToQStringList(FFieldNames));
    cbbUpdateKey->setEditText(key);
    AutoMapFields();
}

void TXlsLoadForm::AutoMapFields() {
    std::vector<TMappedField> rows = MappedFields();
    const TMappingKind kind =
        tavrio::AutoMapFields(ColumnNamesOf(FColumns), FFieldTypes, chkHeader->isChecked(), rows);
    if (kind == TMappingKind::None) {
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SetMappedRow(static_cast<int>(i), rows[i]);
    }
}

void TXlsLoadForm::SetFieldRowCount(int rows) {
    FFilling = true;
    FieldGrid->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = fcField; column <= fcNullIf; ++column) {
            if (FieldGrid->item(row, column) == nullptr) {
                FieldGrid->setItem(row, column, new QTableWidgetItem);
            }
        }
    }
    FFilling = false;
}

void TXlsLoadForm::SetMappedRow(int row, const TMappedField& field) {
    FFilling = true;
    SetCell(FieldGrid, row, fcField, ToQString(field.Field));
    SetCell(FieldGrid, row, fcType, ToQString(field.Type));
    SetCell(FieldGrid, row, fcDateFormat, ToQString(field.DateFormat));
    SetCell(FieldGrid, row, fcNullIf, ToQString(field.NullIf));
    FFilling = false;
    SetPreviewHeading(row, ToQString(field.Field));
}

void TXlsLoadForm::SetPreviewHeading(int column, const QString& text) {
    if (column < PreviewGrid->columnCount()) {
        PreviewGrid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
    }
}

std::vector<TMappedField> TXlsLoadForm::MappedFields() const {
    std::vector<TMappedField> rows;
    for (int row = 0; row < FieldGrid->rowCount(); ++row) {
        rows.push_back({ToUtf8(CellText(FieldGrid, row, fcField)),
                        ToUtf8(CellText(FieldGrid, row, fcType)),
                        ToUtf8(CellText(FieldGrid, row, fcDateFormat)),
                        ToUtf8(CellText(FieldGrid, row, fcNullIf))});
    }
    return rows;
}

void TXlsLoadForm::FieldCellChanged(int row, int column) {
    if (FFilling || column != fcField) {
        return;
    }
    const QString field = CellText(FieldGrid, row, fcField);
    if (field.isEmpty()) {
        return;
    }
    FFilling = true;
    SetCell(FieldGrid, row, fcType, ToQString(FFieldTypes.Value(ToUtf8(field))));
    FFilling = false;
    SetPreviewHeading(row, field);
}

void TXlsLoadForm::FieldGridRowChanged(int row) {
    if (row < 0 || row >= PreviewGrid->columnCount()) {
        return;
    }
    PreviewGrid->selectColumn(row);
    if (PreviewGrid->horizontalHeader()->length() > PreviewGrid->viewport()->width()) {
        PreviewGrid->horizontalScrollBar()->setValue(
            PreviewGrid->horizontalHeader()->sectionPosition(row));
    }
}

void TXlsLoadForm::btnNewClick() {
    const TNameValueList proposal = ProposeTableColumns(FSheetColumnNames, chkHeader->isChecked(),
                                                        FTableCreator->DefaultDataType());
    FCreateTable->SetColumns(proposal);
    FCreateTable->SetTableName(cbbSheet->currentText());
    FCreateTable->FillGrid();
    if (!FCreateTable->Execute()) {
        return;
    }
    const QString table = FCreateTable->GetTableName();
    FFilling = true;
    cbbTable->addItem(table);
    cbbTable->setEditText(table);
    FFilling = false;
    cbbTableChange();
}

void TXlsLoadForm::btnShowDataClick() {
    const std::string table = ToUtf8(cbbTable->currentText());
    if (!table.empty() && ChildWindowHost() != nullptr) {
        ChildWindowHost()->OpenQueryWithSql(
            ToQString(FRun->Config.GetSelectAllSql(ToUtf8(cbbSchema->currentText()), table)));
    }
}

void TXlsLoadForm::btnShowCountClick() {
    const std::string table = ToUtf8(cbbTable->currentText());
    if (!table.empty() && ChildWindowHost() != nullptr) {
        ChildWindowHost()->OpenQueryWithSql(
            ToQString(FRun->Config.GetCountSql(ToUtf8(cbbSchema->currentText()), table)));
    }
}

}  // namespace tavrio
