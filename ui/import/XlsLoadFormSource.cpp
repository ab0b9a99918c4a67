// The import form's source side: the workbook, its sheet, the columns and the preview.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <exception>

#include "engine/SessionSettings.h"
#include "input/ExcelReader.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/QtText.h"
#include "ui/common/RecentFiles.h"
#include "ui/import/FieldMapModel.h"
#include "ui/import/PreviewGrids.h"
#include "ui/import/SelectColumnsDlg.h"
#include "ui/import/WorkbookLoader.h"
#include "ui/import/XlsLoadForm.h"

namespace tavrio {

// Creates the loader and routes its callbacks into the form. Call it before anything else here
// touches FLoader.
void TXlsLoadForm::ConnectWorkbookLoader() {
    FLoader = new TWorkbookLoader(*this);
    // The glance and the whole workbook share one handler. ShowWorkbook tells them apart by
    // opened.Whole.
    FLoader->OnGlance = [this](const TOpenedWorkbook& opened, TSheetChoice choice) {
        ShowWorkbook(opened, choice);
    };
    FLoader->OnWhole = [this](const TOpenedWorkbook& opened, TSheetChoice choice) {
        ShowWorkbook(opened, choice);
    };
    FLoader->OnFailed = [this](const QString& message) {
        // A failed read drops any import waiting for the whole workbook and cancels the pending
        // relist. Only a workbook still at its glance is dropped; a fully open one stays shown.
        FPendingRun.reset();
        FRelist = false;
        if (FController.IsGlance()) {
            DropWorkbook();
        }
        ShowMessage(ToUtf8(message));
    };
    // The cancel button is visible exactly while the loader reports it is busy.
    FLoader->OnBusy = [this](bool busy) { btnCancelOpen->setVisible(busy); };
    connect(btnCancelOpen, &QPushButton::clicked, this, &TXlsLoadForm::CancelWorkbookRead);
}

// Returns an empty string while no workbook is open.
QString TXlsLoadForm::OpenWorkbook() const {
    return FController.HasWorkbook() ? ToQString(FController.Reader()->GetFileName()) : QString();
}

bool TXlsLoadForm::IsReadingWorkbook() const {
    return FLoader->IsBusy();
}

const std::vector<std::int32_t>& TXlsLoadForm::SelectedColumns() const {
    return FController.Session().Columns;
}

const std::vector<TMappedField>& TXlsLoadForm::MappedFields() const {
    return FController.Session().Fields;
}

void TXlsLoadForm::edtFilenameChange() {
    const QString fileName = edtFilename->FileName();
    // An existing file starts a read and marks the sheet list for rebuilding. While a session is
    // being applied, the read runs in place through StartHere instead of Start.
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        FRelist = true;
        if (FApplyingSession) {
            FLoader->StartHere(fileName, {});
        } else {
            FLoader->Start(fileName, {});
        }
        return;
    }
    // No usable file: a fully open workbook that has sheets goes back to its first sheet. That
    // sheet is index 1, because index 0 is the "All" entry. FFilling is raised while the index
    // moves, and then the handler is called directly.
    if (cbbSheet->count() > 1 && FController.HasWorkbook() && !FController.IsGlance()) {
        FFilling = true;
        cbbSheet->setCurrentIndex(1);
        FFilling = false;
        cbbSheetChange();
    }
}

void TXlsLoadForm::cbbSheetChange() {
    // Nothing to do until ShowWorkbook has listed a file.
    if (cbbSheet->count() == 0 || FListedFile.isEmpty()) {
        return;
    }
    const bool all = cbbSheet->currentText().toUpper() == QStringLiteral("ALL");
    // The combo index minus one is the sheet index. For example, entry 3 gives sheet 2, and "All"
    // at index 0 gives max(-1, 0) = 0.
    const TSheetChoice choice{all, std::max(cbbSheet->currentIndex() - 1, 0)};
    if (!FApplyingSession && TWorkbookLoader::ReadsInBackground(FListedFile)) {
        // Choosing a sheet of a big workbook reads it: in the background, as the workbook was.
        FLoader->Start(FListedFile, choice);
        return;
    }
    // While a read is busy, with only a glance, or with no workbook, the sheet is read in place
    // rather than picked from an open workbook.
    if (FLoader->IsBusy() || FController.IsGlance() || !FController.HasWorkbook()) {
        FLoader->StartHere(FListedFile, choice);
        return;
    }
    try {
        const TSheetSummary summary = FController.SelectSheet(choice.AllSheets, choice.Index);
        FShownChoice = choice;
        lblRows->setText(QString::number(summary.RowCount) + QStringLiteral(" Rows"));
        ResetColumnSelection();
        FFilling = true;
        chkHeader->setChecked(summary.LooksLikeHeader);
        FFilling = false;
    } catch (const std::exception& e) {
        // FFilling is lowered on failure too, and the preview is left as it was.
        FFilling = false;
        HandleException(e.what());
        return;
    }
    FillPreview();
}

void TXlsLoadForm::ShowWorkbook(const TOpenedWorkbook& opened, TSheetChoice choice) {
    const QString fileName = ToQString(opened.Reader->GetFileName());
    // listed means the combo already shows this file's sheets and no relist was asked for.
    const bool listed = !FRelist && FListedFile == fileName;
    // The whole workbook after its glance keeps what the user chose meanwhile, unless the
    // sheet's columns turned out other than the glance showed.
    const bool keepChoices = opened.Whole && listed && FController.IsGlance() &&
                             FShownChoice.AllSheets == choice.AllSheets &&
                             FShownChoice.Index == choice.Index &&
                             FController.SheetColumnNames() == opened.Summary.ColumnNames;
    FController.AdoptWorkbook(opened, choice, keepChoices);
    FShownChoice = choice;
    // A new file or a relist rebuilds the combo. "All" comes first, then each sheet, with FFilling
    // raised throughout, and the file is remembered as recent.
    if (!listed) {
        RememberRecentFile(fileName);
        FFilling = true;
        cbbSheet->clear();
        cbbSheet->addItem(QStringLiteral("All"), QStringLiteral("All"));
        for (const std::string& name : opened.SheetNames) {
            cbbSheet->addItem(ToQString(SheetDisplayName(name, opened.SheetNames)),
                              ToQString(name));
        }
        // The current entry is only set when choice.Index exists. For example, with 3 sheets,
        // Index 2 selects entry 3.
        if (opened.SheetNames.size() > static_cast<std::size_t>(choice.Index)) {
            cbbSheet->setCurrentIndex(choice.AllSheets ? 0 : choice.Index + 1);
        }
        FFilling = false;
        FListedFile = fileName;
        FRelist = false;
        // Two import forms told apart in the tab bar by their workbooks.
        emit tabCaptionChanged(windowTitle() + QStringLiteral(" - ") +
                               QFileInfo(fileName).fileName());
    }
    if (opened.SheetNames.empty()) {
        return;
    }
    // A glance has no final count yet, so the label says the rows are still being counted.
    lblRows->setText(opened.Whole
                         ? QString::number(opened.Summary.RowCount) + QStringLiteral(" Rows")
                         : tr("Counting rows…"));
    if (!keepChoices) {
        ResetColumnSelection();
        FFilling = true;
        chkHeader->setChecked(opened.Summary.LooksLikeHeader);
        FFilling = false;
    }
    FillPreview();
    // A run queued during the read starts once the whole workbook is in. It is copied and cleared
    // first, so a later result cannot start it again.
    if (opened.Whole && FPendingRun) {
        const TPendingRun pending = *FPendingRun;
        FPendingRun.reset();
        RunImport(pending.Target, pending.Kind);
    }
}

void TXlsLoadForm::CancelWorkbookRead() {
    FLoader->Cancel();
    FPendingRun.reset();
    // With only a glance, or nothing open, there is no complete workbook to return to, so
    // everything is dropped.
    if (FController.IsGlance() || !FController.HasWorkbook()) {
        DropWorkbook();
    } else {
        // A sheet of the open workbook was being read: the list shows the sheet still open.
        FFilling = true;
        cbbSheet->setCurrentIndex(FShownChoice.AllSheets ? 0 : FShownChoice.Index + 1);
        FFilling = false;
    }
    Log(tr("Reading %1 was cancelled.").arg(edtFilename->FileName()));
}

// Empties every source-side view. Clearing FListedFile makes the next ShowWorkbook relist the
// sheets and makes cbbSheetChange return early until then.
void TXlsLoadForm::DropWorkbook() {
    FController.CloseWorkbook();
    FSamples.clear();
    FListedFile.clear();
    FFilling = true;
    cbbSheet->clear();
    FFilling = false;
    lblRows->clear();
    FSelectColumns->ClearColumns();
    FController.SetColumns({});
    FFieldModel->Reload();
    for (QTableWidget* grid : {SheetGrid, PreviewGrid}) {
        grid->clear();
        grid->setRowCount(0);
        grid->setColumnCount(0);
    }
}

// Rebuilds the column dialog from the sheet's column names. Captions come from one-based numbers,
// so column 0 is captioned ColumnCaption(1). The dialog's resulting selection then becomes the
// controller's columns.
void TXlsLoadForm::ResetColumnSelection() {
    FSelectColumns->ClearColumns();
    const std::vector<std::string>& names = FController.SheetColumnNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        FSelectColumns->AddColumn(ToQString(ColumnCaption(static_cast<std::int32_t>(i + 1))),
                                  ToQString(names[i]));
    }
    FController.SetColumns(FSelectColumns->SelectedColumns());
    FFieldModel->Reload();
}

void TXlsLoadForm::FillPreview() {
    // Needs an open workbook with at least one sheet.
    if (!FController.HasWorkbook() || FController.Reader()->GetSheetCount() < 1) {
        return;
    }
    try {
        if (!FController.IsGlance()) {
            // A glance counts only its rows: the limits wait for the whole sheet.
            const std::int32_t rowCount = FController.Reader()->GetRowCount();
            edtLoadRows->setMaximum(rowCount);
            edtSkipRows->setMaximum(rowCount);
        }
        FController.SetColumns(FController.Session().Columns);
        FFieldModel->Reload();
        QStringList fields;
        for (const TMappedField& field : FController.Session().Fields) {
            fields.append(ToQString(field.Field));
        }
        const TSheetPreview preview = FController.Preview();
        // FSamples holds the first preview row in UTF-8, or stays empty when the preview has no
        // rows.
        FSamples.clear();
        if (!preview.Rows.empty()) {
            for (const std::u16string& text : preview.Rows.front()) {
                FSamples.push_back(Utf16ToUtf8(text));
            }
        }
        FPreviewGrids->Fill(preview, chkHeader->isChecked(), fields);
    } catch (const std::exception& e) {
        HandleException(e.what());
    }
}

void TXlsLoadForm::btnSelectColumnClick() {
    if (FSelectColumns->Execute()) {
        FController.SetColumns(FSelectColumns->SelectedColumns());
        AutoMapFields();
        FillPreview();
    } else {
        // Cancelled: the dialog goes back to the last accepted columns, so its next opening shows
        // those.
        FSelectColumns->SetSelectedColumns(FController.Session().Columns);
    }
}

void TXlsLoadForm::SheetGridSelectCell(int column) {
    // The sheet column number selects the field grid row with the same number. Numbers outside the
    // field model's rows are ignored.
    if (column >= 0 && column < FFieldModel->rowCount()) {
        FieldGrid->clearSelection();
        FieldGrid->selectRow(column);
        FieldGrid->scrollTo(FFieldModel->index(column, 0), QAbstractItemView::PositionAtTop);
    }
}

}  // namespace tavrio
