/*
 * Builds the import form's widget tree and names every control. Setup puts the workbook section
 * and the table section side by side in a horizontal splitter, places the import section at the
 * right at its natural width, and stacks all of that over the Preview, Import and Log tabs in a
 * vertical splitter. Each builder creates its widgets as children of its own box, stores them in
 * the struct's pointer members and returns the box to Setup. The helpers give labels, buddies,
 * accessible names and string grids one shared look. Setup must run before anything reads the
 * members, which stay null until then.
 */
#include "ui/import/XlsLoadFormUi.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/common/Buttons.h"
#include "ui/common/FileNameEdit.h"
#include "ui/import/LoadTypeBox.h"
#include "ui/import/RejectsLink.h"

namespace tavrio {

namespace {

// Lets the free helpers below and the builders call tr() the way the form's own code does. The
// translation context is QObject.
QString tr(const char* text) {
    return QObject::tr(text);
}

// Starts from the label's own font, so the heading keeps the family and size it inherits and only
// turns bold.
QLabel* SectionHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The buddy receives focus through the label's mnemonic. The buddy also takes the trimmed caption
// as its accessible name, so "Load Rows " becomes "Load Rows".
QLabel* BuddyLabel(const QString& text, const char* name, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    buddy->setAccessibleName(text.trimmed());
    return label;
}

// A read-only string grid that starts with no rows or columns and is filled later. Columns start
// 48 pixels wide and the user can resize them. Rows are the font height plus 4, and text does not
// wrap. Its context menu lists the widget's actions, which is how mniFont reaches it.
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

}  // namespace

// Creates the whole layout inside the form. Setup itself adds both splitters, the tabs and the
// font action, and reaches the rest of the controls through the four builders.
void TXlsLoadFormUi::Setup(QWidget* form) {
    auto* upper = new QWidget(form);
    upper->setObjectName(QStringLiteral("pnlTop"));
    auto* sections = new QHBoxLayout(upper);
    sections->setContentsMargins(4, 4, 4, 4);
    // The workbook and the table side by side, the user choosing how much each gets; the table's
    // mapping grid needs a little more.
    splSides = new QSplitter(Qt::Horizontal, upper);
    splSides->setObjectName(QStringLiteral("splSides"));
    splSides->setAccessibleName(tr("Workbook and table"));
    splSides->setChildrenCollapsible(false);
    splSides->addWidget(BuildSourceSection(form));
    splSides->addWidget(BuildTableSection(form));
    // The free width is shared 4 to 5, source to table.
    splSides->setStretchFactor(0, 4);
    splSides->setStretchFactor(1, 5);
    // Only the splitter takes extra width (stretch 1). The import section keeps its size hint
    // (stretch 0).
    sections->addWidget(splSides, 1);
    sections->addWidget(BuildImportSection(form), 0);

    // splSections keeps a pointer to the vertical splitter, and the local alias keeps the lines
    // below short.
    auto* splitter = splSections = new QSplitter(Qt::Vertical, form);
    splitter->setObjectName(QStringLiteral("splSections"));
    splitter->setAccessibleName(tr("Sections and pages"));
    splitter->addWidget(upper);
    splitter->addWidget(BuildLowerPages(form));
    // The sections get three fifths of the height and the pages two fifths. Neither side can be
    // dragged shut.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // One action serves both string grids. Because of the ActionsContextMenu policy set in
    // StringGrid, it appears in each grid's right-click menu. No handler is connected here.
    mniFont = new QAction(tr("Font"), form);
    mniFont->setObjectName(QStringLiteral("mniFont"));
    SheetGrid->addAction(mniFont);
    PreviewGrid->addAction(mniFont);
}

// Builds step 1: the file edit, the sheet combo with its row count and cancel button, the header
// check box with the column button, and the sheet grid, which takes any spare height (stretch 1).
QWidget* TXlsLoadFormUi::BuildSourceSection(QWidget* form) {
    auto* box = new QWidget(form);
    box->setObjectName(QStringLiteral("pnlSource"));
    edtFilename = new TFileNameEdit(box);
    edtFilename->SetNames(QStringLiteral("edtFilename"), tr("Excel file"));
    edtFilename->SetFilter(QStringLiteral("Excel files (*.xls,*.xlsx)|*.xls;*.xlsx"));
    edtFilename->SetDialogCaption(tr("Select an Excel file"));
    cbbSheet = new QComboBox(box);
    cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
    // The sheet combo is editable, but with NoInsert, typed text never adds an entry. The list
    // only ever holds what the form puts in it.
    cbbSheet->setEditable(true);
    cbbSheet->setInsertPolicy(QComboBox::NoInsert);
    cbbSheet->setMinimumContentsLength(12);
    lblRows = new QLabel(box);
    lblRows->setObjectName(QStringLiteral("lblRows"));
    lblRows->setAccessibleName(tr("Rows"));
    // The label is given room for "0000000 Rows", so counts of up to seven digits do not change
    // its width.
    lblRows->setMinimumWidth(
        lblRows->fontMetrics().horizontalAdvance(QStringLiteral("0000000 Rows")));
    btnCancelOpen = Button(tr("Cancel"), "btnCancelOpen", box);
    btnCancelOpen->setAccessibleName(tr("Cancel reading the workbook"));
    btnCancelOpen->setToolTip(tr("Stop reading the workbook"));
    // Hidden at first. The workbook loader's busy callback shows it only while a read is running.
    btnCancelOpen->setVisible(false);
    chkHeader = new QCheckBox(tr("Fieldname in Header"), box);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setAccessibleName(chkHeader->text());
    btnSelectColumn = Button(tr("Select Columns"), "btnSelectColumn", box);
    SheetGrid = StringGrid("SheetGrid", tr("Sheet"), box);

    auto* heading = SectionHeading(tr("1. Select an Excel file"), box);
    heading->setObjectName(QStringLiteral("lblStep1"));
    // The heading's buddy is the inner line edit, so the heading's mnemonic puts focus in the file
    // name field.
    heading->setBuddy(edtFilename->Edit());
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(BuddyLabel(tr("Sheet"), "lblSheet", cbbSheet, box));
    sheetRow->addWidget(cbbSheet, 1);
    sheetRow->addWidget(lblRows);
    sheetRow->addWidget(btnCancelOpen);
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

// Builds step 2: schema and table combos in a two-column grid whose field column stretches, four
// command buttons, and the field mapping grid below them with stretch 1.
QWidget* TXlsLoadFormUi::BuildTableSection(QWidget* form) {
    auto* box = new QWidget(form);
    box->setObjectName(QStringLiteral("pnlTable"));
    cbbSchema = new QComboBox(box);
    cbbSchema->setObjectName(QStringLiteral("cbbSchema"));
    cbbTable = new QComboBox(box);
    cbbTable->setObjectName(QStringLiteral("cbbTable"));
    // Editable with NoInsert, like the sheet combo: typing picks from the list but never adds to
    // it.
    cbbTable->setEditable(true);
    cbbTable->setInsertPolicy(QComboBox::NoInsert);
    cbbTable->setMinimumContentsLength(14);
    btnNew = Button(tr("New"), "btnNew", box);
    btnRefresh = Button(tr("Refresh"), "btnRefresh", box);
    btnShowData = Button(tr("Show Data"), "btnShowData", box);
    btnShowCount = Button(tr("Show Count"), "btnShowCount", box);
    FieldGrid = new QTableView(box);
    FieldGrid->setObjectName(QStringLiteral("FieldGrid"));
    FieldGrid->horizontalHeader()->setStretchLastSection(true);
    // Rows are the font height plus 8. This is taller than the string grids' plus 4 and leaves
    // room for the editors that AllEditTriggers opens on any click or key.
    FieldGrid->verticalHeader()->setDefaultSectionSize(FieldGrid->fontMetrics().height() + 8);
    FieldGrid->verticalHeader()->setMinimumWidth(24);
    // Whole rows are selected, one at a time. This is what the source form's SheetGridSelectCell
    // relies on when it selects a single field row.
    FieldGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FieldGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FieldGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FieldGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);

    auto* heading = SectionHeading(tr("2. Select a table"), box);
    heading->setObjectName(QStringLiteral("lblStep2"));
    // The heading's mnemonic jumps to the table combo, not to the schema combo above it.
    heading->setBuddy(cbbTable);
    // Kept in a member, unlike the other buddy labels, so the form can reach it later.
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

// Builds step 3: load and skip settings in a labelled grid, then the command buttons stacked at
// the bottom under a stretch.
QWidget* TXlsLoadFormUi::BuildImportSection(QWidget* form) {
    auto* box = new QWidget(form);
    box->setObjectName(QStringLiteral("pnlImport"));
    cbbLoadRows = new QComboBox(box);
    cbbLoadRows->setObjectName(QStringLiteral("cbbLoadRows"));
    cbbLoadRows->addItems({QStringLiteral("All"), QStringLiteral("Part")});
    edtLoadRows = new QSpinBox(box);
    edtLoadRows->setObjectName(QStringLiteral("edtLoadRows"));
    edtLoadRows->setAccessibleName(tr("Rows to load"));
    // Both spin boxes stay capped at 0 until the source form's FillPreview sets the whole sheet's
    // row count as their maximum.
    edtLoadRows->setMaximum(0);
    edtSkipRows = new QSpinBox(box);
    edtSkipRows->setObjectName(QStringLiteral("edtSkipRows"));
    edtSkipRows->setMaximum(0);
    cbbLoadType = new QComboBox(box);
    cbbLoadType->setObjectName(QStringLiteral("cbbLoadType"));
    cbbLoadType->setEditable(true);
    cbbLoadType->setInsertPolicy(QComboBox::NoInsert);
    // FillLoadTypes fills the load type combo. The combo is then made editable with NoInsert, like
    // the others.
    FillLoadTypes(*cbbLoadType);
    cbbUpdateKey = new QComboBox(box);
    cbbUpdateKey->setObjectName(QStringLiteral("cbbUpdateKey"));
    cbbUpdateKey->setEditable(true);
    cbbUpdateKey->setInsertPolicy(QComboBox::NoInsert);
    // Kept in a member, like lblSchema.
    lblUpdateKey = BuddyLabel(tr("Update Key"), "lblUpdateKey", cbbUpdateKey, box);
    btnImport = Button(tr("Import"), "btnImport", box);
    btnCheck = Button(tr("Check"), "btnCheck", box);
    // The tool tip is copied into the accessible description, so screen readers get the same
    // explanation.
    btnCheck->setToolTip(tr("Run the import and roll it back: report the rows that would fail"));
    btnCheck->setAccessibleDescription(btnCheck->toolTip());
    btnResume = Button(tr("Resume"), "btnResume", box);
    btnResume->setToolTip(tr("Go on after the last row the log file records as committed"));
    btnResume->setAccessibleDescription(btnResume->toolTip());
    btnSaveSql = Button(tr("Save to Sql"), "btnSaveSql", box);
    btnStop = Button(tr("Stop"), "btnStop", box);
    btnHelp = Button(tr("&Help"), "btnHelp", box);
    btnHelp->setAccessibleName(tr("Help"));

    auto* heading = SectionHeading(tr("3. Import data"), box);
    heading->setObjectName(QStringLiteral("lblStep3"));
    heading->setBuddy(cbbLoadRows);
    auto* grid = new QGridLayout;
    // The caption's trailing space stays visible, but BuddyLabel trims it from the accessible
    // name.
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
    for (QPushButton* button : {btnImport, btnCheck, btnResume, btnSaveSql, btnStop, btnHelp}) {
        layout->addWidget(button);
    }
    return box;
}

// Builds the tab widget with three pages in order: Preview, Import and Log. The returned widget is
// pgcPages itself.
QWidget* TXlsLoadFormUi::BuildLowerPages(QWidget* form) {
    pgcPages = new QTabWidget(form);
    pgcPages->setObjectName(QStringLiteral("pgcPages"));
    pgcPages->setAccessibleName(tr("Pages"));

    PreviewGrid = StringGrid("PreviewGrid", tr("Preview"), pgcPages);
    // Clicking selects whole preview columns, so a sheet column can be taken in at once.
    PreviewGrid->setSelectionBehavior(QAbstractItemView::SelectColumns);
    pgcPages->addTab(PreviewGrid, tr("Preview"));

    auto* importPage = new QWidget(pgcPages);
    importPage->setObjectName(QStringLiteral("tsImport"));
    lblNotify = new QLabel(importPage);
    lblNotify->setObjectName(QStringLiteral("lblNotify"));
    lblNotify->setAccessibleName(tr("Notice"));
    lblNotify->setStyleSheet(QStringLiteral("color: red;"));
    pbImport = new QProgressBar(importPage);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->setAccessibleName(tr("Progress"));
    pbImport->setTextVisible(false);
    // With the minimum and maximum both 0, QProgressBar shows a busy indicator and no filled
    // fraction.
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
    pgcPages->addTab(importPage, tr("Import"));

    auto* logPage = new QWidget(pgcPages);
    logPage->setObjectName(QStringLiteral("tsLog"));
    auto* bar = new QToolBar(logPage);
    bar->setObjectName(QStringLiteral("tlbLog"));
    edtLogFile = new TFileNameEdit(logPage);
    edtLogFile->SetNames(QStringLiteral("edtLogFile"), tr("Save Message To Log File"));
    edtLogFile->SetFilter(QStringLiteral("Log files (*.log)|*.log"));
    // The log file edit asks for a save dialog and adds the .log extension when none is typed.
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
    // Past 200000 blocks, QPlainTextEdit drops the oldest ones, so a long run cannot grow the log
    // view without bound.
    memOutput->setMaximumBlockCount(200000);
    lblRejects = new TRejectsLink(logPage);
    lblRejects->setContentsMargins(4, 2, 4, 2);
    auto* logLayout = new QVBoxLayout(logPage);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(bar);
    logLayout->addWidget(memOutput, 1);
    logLayout->addWidget(lblRejects);
    pgcPages->addTab(logPage, tr("Log"));
    return pgcPages;
}

}  // namespace tavrio
