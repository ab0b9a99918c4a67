/*
 * Page 1 of the import wizard. A typed, browsed or dropped file name starts the workbook loader,
 * whose glance and whole-workbook callbacks fill the sheet list, the column chooser and the
 * preview grid through ShowWorkbook. Choices go into the controller's session as they are made. A
 * sheet change either restarts the loader or, for a workbook already read whole, selects the sheet
 * directly. Next pressed while the loader is busy is remembered in FNextPending and pressed again
 * by ShowWorkbook once the whole workbook has arrived; a cancelled read, or a failed read of a
 * glance, drops the workbook and empties the page.
 */
#include "ui/import/OpenExcelDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>

#include "engine/ExcelLoadConfig.h"
#include "engine/ImportController.h"
#include "engine/SessionChecks.h"
#include "engine/SessionSettings.h"
#include "engine/SheetPreview.h"
#include "input/ExcelReader.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/Guarded.h"
#include "ui/common/QtText.h"
#include "ui/common/RecentFiles.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/SelectColumnsDlg.h"
#include "ui/import/SetTableDlg.h"
#include "ui/import/WizardGrid.h"
#include "ui/import/WorkbookLoader.h"

namespace tavrio {

TOpenExcelDlg::TOpenExcelDlg(TImportWizard& wizard)
    : TWizardPage(wizard, 1, tr("Open an Excel file")) {
    setObjectName(QStringLiteral("OpenExcelDlg"));
    auto* grid = new QGridLayout;
    Body()->addLayout(grid);

    auto* lblFile = new QLabel(tr("Open an Excel file"), this);
    edtFilename = new TFileNameEdit(this);
    edtFilename->SetNames(QStringLiteral("edtFilename"), lblFile->text());
    edtFilename->SetFilter(
        QStringLiteral("Excel files (*.xls,*.xlsx)|*.xls;*.xlsx|Excel 2007 files (*.xlsx)|*.xlsx"));
    edtFilename->SetDialogCaption(lblFile->text());
    lblFile->setBuddy(edtFilename->Edit());
    grid->addWidget(lblFile, 0, 0);
    grid->addWidget(edtFilename, 0, 1, 1, 3);

    auto* lblSheet = new QLabel(tr("Sheet"), this);
    cbbSheet = new QComboBox(this);
    cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
    cbbSheet->setEditable(true);
    cbbSheet->setAccessibleName(lblSheet->text());
    cbbSheet->setMinimumContentsLength(16);
    lblSheet->setBuddy(cbbSheet);
    lblRows = new QLabel(this);
    lblRows->setObjectName(QStringLiteral("lblRows"));
    lblRows->setAccessibleName(tr("Rows"));
    grid->addWidget(lblSheet, 1, 0);
    grid->addWidget(cbbSheet, 1, 1);
    btnCancelOpen = new QPushButton(tr("Cancel"), this);
    btnCancelOpen->setObjectName(QStringLiteral("btnCancelOpen"));
    btnCancelOpen->setAccessibleName(tr("Cancel reading the workbook"));
    btnCancelOpen->setToolTip(tr("Stop reading the workbook"));
    btnCancelOpen->setAutoDefault(false);
    btnCancelOpen->setVisible(false);
    grid->addWidget(lblRows, 1, 2);
    grid->addWidget(btnCancelOpen, 1, 3, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);

    chkHeader = new QCheckBox(tr("Fieldname in Header"), this);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setAccessibleName(chkHeader->text());
    btnSelectColumn = new QPushButton(tr("Select Columns"), this);
    btnSelectColumn->setObjectName(QStringLiteral("btnSelectColumn"));
    btnSelectColumn->setAccessibleName(btnSelectColumn->text());
    btnSelectColumn->setAutoDefault(false);
    grid->addWidget(chkHeader, 2, 1);
    grid->addWidget(btnSelectColumn, 2, 2, 1, 2, Qt::AlignRight);

    FColumns = new TSelectColumnsDlg(this);
    SheetGrid = NewWizardGrid(this, "SheetGrid", tr("Sheet rows"));
    Body()->addWidget(SheetGrid, 1);

    btnNext = AddButton("btnNext", tr("Next"));
    btnNext->setDefault(true);
    btnCancel = AddButton("btnCancel", tr("Cancel"));

    connect(edtFilename, &TFileNameEdit::fileChosen, this,
            Guarded([this] { edtFilenameChange(); }));
    connect(edtFilename, &TFileNameEdit::editingFinished, this,
            Guarded([this] { edtFilenameChange(); }));
    connect(cbbSheet, &QComboBox::currentIndexChanged, this, Guarded([this] { cbbSheetChange(); }));
    connect(chkHeader, &QCheckBox::clicked, this, Guarded([this] { chkHeaderClick(); }));
    connect(btnSelectColumn, &QPushButton::clicked, this,
            Guarded([this] { btnSelectColumnClick(); }));
    connect(btnNext, &QPushButton::clicked, this, Guarded([this] { btnNextClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &TOpenExcelDlg::close);

    setAcceptDrops(true);

    FLoader = new TWorkbookLoader(*this);
    // A glance and the whole workbook go to the same method, which tells them apart by
    // opened.Whole.
    FLoader->OnGlance = [this](const TOpenedWorkbook& opened, TSheetChoice choice) {
        ShowWorkbook(opened, choice);
    };
    FLoader->OnWhole = [this](const TOpenedWorkbook& opened, TSheetChoice choice) {
        ShowWorkbook(opened, choice);
    };
    // A failed read cancels a waiting Next; only a workbook still at its glance is dropped, while
    // one already read whole stays open.
    FLoader->OnFailed = [this](const QString& message) {
        FNextPending = false;
        if (FWizard.Controller().IsGlance()) {
            DropWorkbook();
        }
        ShowMessage(ToUtf8(message));
    };
    // The loader shows the cancel button exactly while it is busy.
    FLoader->OnBusy = [this](bool busy) { btnCancelOpen->setVisible(busy); };
    connect(btnCancelOpen, &QPushButton::clicked, this, &TOpenExcelDlg::CancelWorkbookRead);
}

TOpenExcelDlg::~TOpenExcelDlg() {
    delete FLoader;  // stops a workbook still being read
}

bool TOpenExcelDlg::IsReadingWorkbook() const {
    return FLoader->IsBusy();
}

// Validates a throwaway session whose data file is the given name, checking only its source part;
// a returned problem carries the message to show.
std::optional<TSessionProblem> TOpenExcelDlg::WorkbookProblem(const QString& name) {
    TExcelLoadConfig workbook;
    workbook.DataFile = ToUtf8(name);
    return ValidateSession(workbook, spSource);
}

void TOpenExcelDlg::edtFilenameChange() {
    const QString name = edtFilename->FileName();
    // An empty name, the file already open or a name with a problem is ignored, so editingFinished
    // after fileChosen for the same name doesn't start a second read.
    if (name.isEmpty() || name == FOpenedFile || WorkbookProblem(name)) {
        return;
    }
    FOpenedFile = name;
    // With FListed false the next ShowWorkbook refills the sheet list from the new workbook.
    FListed = false;
    {
        // Blocked so clearing the list doesn't reach cbbSheetChange.
        const QSignalBlocker blocker(cbbSheet);
        cbbSheet->clear();
    }
    // An empty sheet choice is passed, so the loader picks the first sheet.
    FLoader->Start(name, {});
}

void TOpenExcelDlg::ShowWorkbook(const TOpenedWorkbook& opened, TSheetChoice choice) {
    TImportController& controller = FWizard.Controller();
    // The whole workbook after its glance keeps what the user chose meanwhile, unless the
    // sheet's columns turned out other than the glance showed.
    const bool keepChoices = opened.Whole && FListed && controller.IsGlance() &&
                             FShownChoice.Index == choice.Index &&
                             controller.SheetColumnNames() == opened.Summary.ColumnNames;
    // For example, a glance of sheet 0 with columns A, B followed by the whole of sheet 0 with A,
    // B keeps the columns and header flag the user set meanwhile; if the whole sheet has A, B, C,
    // keepChoices is false and the columns are rebuilt.
    controller.AdoptWorkbook(opened, choice, keepChoices);
    FShownChoice = choice;
    // The list is filled once per opened file; later deliveries (the whole workbook after its
    // glance, or another sheet) leave the list and its current entry alone.
    if (!FListed) {
        const QSignalBlocker blocker(cbbSheet);
        cbbSheet->clear();
        for (const std::string& name : opened.SheetNames) {
            // Each entry shows a display name and keeps the sheet's own name as its item data.
            cbbSheet->addItem(ToQString(SheetDisplayName(name, opened.SheetNames)),
                              ToQString(name));
        }
        // With no sheets the index is -1, so no entry is current.
        cbbSheet->setCurrentIndex(cbbSheet->count() > 0 ? choice.Index : -1);
        FListed = true;
    }
    // A workbook without sheets leaves an empty grid and no row count.
    if (opened.SheetNames.empty()) {
        SheetGrid->clear();
        SheetGrid->setRowCount(0);
        SheetGrid->setColumnCount(0);
        lblRows->clear();
        return;
    }
    // Rebuilding the columns selects all of them again and resets the header box, so it is skipped
    // when the user's choices are kept.
    if (!keepChoices) {
        ShowSheetColumns();
    }
    FillSheetGrid();
    // Only the whole workbook completes a pending Next; a glance leaves it waiting.
    if (opened.Whole && FNextPending) {
        FNextPending = false;
        btnNextClick();
    }
}

void TOpenExcelDlg::CancelWorkbookRead() {
    // A glance, or no workbook at all, is dropped; a workbook already read whole stays open and
    // the list goes back to the sheet it shows, since the cancelled read was of another sheet.
    FLoader->Cancel();
    FNextPending = false;
    if (FWizard.Controller().IsGlance() || !FWizard.Controller().HasWorkbook()) {
        DropWorkbook();
    } else {
        // Blocked so restoring the entry doesn't start another read.
        const QSignalBlocker blocker(cbbSheet);
        cbbSheet->setCurrentIndex(FShownChoice.Index);
    }
}

// Clearing FOpenedFile lets the same name be opened again later.
void TOpenExcelDlg::DropWorkbook() {
    FWizard.Controller().CloseWorkbook();
    FOpenedFile.clear();
    FListed = false;
    {
        const QSignalBlocker blocker(cbbSheet);
        cbbSheet->clear();
    }
    FColumns->ClearColumns();
    // The session keeps no columns of the dropped workbook.
    FWizard.Controller().SetColumns({});
    SheetGrid->clear();
    SheetGrid->setRowCount(0);
    SheetGrid->setColumnCount(0);
    lblRows->clear();
}

void TOpenExcelDlg::cbbSheetChange() {
    // Nothing to do while the list is empty, has no current entry or no file is open.
    if (cbbSheet->count() == 0 || cbbSheet->currentIndex() < 0 || FOpenedFile.isEmpty()) {
        return;
    }
    const TSheetChoice choice{false, cbbSheet->currentIndex()};
    // Files the loader reads in the background go through it for every sheet switch; other files
    // are re-read here while a read runs or only a glance is open, and otherwise the open workbook
    // just switches sheet.
    if (TWorkbookLoader::ReadsInBackground(FOpenedFile)) {
        FLoader->Start(FOpenedFile, choice);
        return;
    }
    TImportController& controller = FWizard.Controller();
    if (FLoader->IsBusy() || controller.IsGlance() || !controller.HasWorkbook()) {
        FLoader->StartHere(FOpenedFile, choice);
        return;
    }
    controller.SelectSheet(false, choice.Index);
    // FShownChoice now names this sheet, which CancelWorkbookRead returns to and ShowWorkbook
    // compares against.
    FShownChoice = choice;
    ShowSheetColumns();
    FillSheetGrid();
}

void TOpenExcelDlg::ShowSheetColumns() {
    TImportController& controller = FWizard.Controller();
    FColumns->ClearColumns();
    const std::vector<std::string>& names = controller.SheetColumnNames();
    // Each column is captioned by its 1-based position through ColumnCaption, next to the sheet's
    // name for it.
    for (std::size_t i = 0; i < names.size(); ++i) {
        FColumns->AddColumn(ToQString(ColumnCaption(static_cast<std::int32_t>(i + 1))),
                            ToQString(names[i]));
    }
    // The chooser's selection, all of the columns just added, becomes the session's column list.
    controller.SetColumns(FColumns->SelectedColumns());
    chkHeader->setChecked(controller.Session().Header);
}

void TOpenExcelDlg::chkHeaderClick() {
    // Writes the flag straight into the session, then refills the grid from the controller's
    // preview under the new flag.
    FWizard.Session().Header = chkHeader->isChecked();
    FillSheetGrid();
}

void TOpenExcelDlg::btnSelectColumnClick() {
    TImportController& controller = FWizard.Controller();
    if (FColumns->Execute()) {
        controller.SetColumns(FColumns->SelectedColumns());
        FillSheetGrid();
    } else {
        // A cancelled chooser gets the session's columns back, so it shows what the session keeps
        // rather than the unconfirmed ticks.
        FColumns->SetSelectedColumns(controller.Session().Columns);
    }
}

void TOpenExcelDlg::FillSheetGrid() {
    TImportController& controller = FWizard.Controller();
    // Nothing to show until a workbook with at least one sheet is open.
    if (!controller.HasWorkbook() || controller.Reader()->GetSheetCount() < 1) {
        return;
    }
    const std::int32_t rows = controller.Reader()->GetRowCount();
    // A glance has no full row count yet, so the label says rows are being counted instead of a
    // number.
    lblRows->setText(controller.IsGlance() ? tr("Counting rows…") : tr("%1 Rows").arg(rows));
    // A sheet without rows empties the grid without asking for a preview.
    if (rows < 1) {
        FillWizardGrid(*SheetGrid, {}, {});
        return;
    }
    const TSheetPreview preview = controller.Preview();
    FillWizardGrid(*SheetGrid, preview.Rows, preview.Headings);
}

void TOpenExcelDlg::btnNextClick() {
    const QString name = edtFilename->FileName();
    // Next during a read of this same file is deferred; ShowWorkbook presses it again when the
    // whole workbook arrives.
    if (FLoader->IsBusy() && name == FOpenedFile) {
        FNextPending = true;  // the next page follows once the workbook is read
        return;
    }
    // A name with a problem keeps page 1 and puts the focus back in the file edit.
    if (const auto problem = WorkbookProblem(name)) {
        ShowMessage(problem->Message);
        edtFilename->Edit()->setFocus();
        return;
    }
    // A name typed but not yet taken is opened first: a background read defers Next, and a name
    // that wasn't taken or gave no sheets ends here without a message.
    if (name != FOpenedFile) {
        edtFilenameChange();
        if (FLoader->IsBusy()) {
            FNextPending = true;
            return;
        }
        if (name != FOpenedFile || cbbSheet->count() == 0) {
            return;
        }
    }
    // A workbook that failed to open, or has no sheets, stops here with a message.
    if (!FWizard.Controller().HasWorkbook() || cbbSheet->count() == 0) {
        ShowMessage("Can not open file " + ToUtf8(name));
        edtFilename->Edit()->setFocus();
        return;
    }
    // Page 2 is given this sheet's columns before it replaces page 1.
    FWizard.Page2().RefreshExcelColumns();
    FWizard.Page2().ShowInsteadOf(*this);
}

namespace {

// The workbook of a drag of one local .xls or .xlsx file; empty otherwise.
QString DraggedWorkbook(const QMimeData* data) {
    // Only a drag of exactly one URL is considered.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return {};
    }
    const QString file = data->urls().front().toLocalFile();
    return IsWorkbookFile(file) ? file : QString();
}

}  // namespace

void TOpenExcelDlg::TakeWorkbook(const QString& fileName) {
    // Setting the name and calling edtFilenameChange opens the file by the same path as the browse
    // button.
    edtFilename->SetFileName(fileName);
    edtFilenameChange();
}

void TOpenExcelDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting only single workbook files means other drags show no drop target here.
    if (!DraggedWorkbook(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TOpenExcelDlg::dropEvent(QDropEvent* event) {
    const QString file = DraggedWorkbook(event->mimeData());
    if (file.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // The drop is accepted first; the workbook is then taken inside RunGuarded, as the page's
    // other handlers run inside Guarded.
    RunGuarded([this, file] { TakeWorkbook(file); });
}

}  // namespace tavrio
