// The import form's commands: validation, runs, Stop, Help, sessions and closing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <exception>

#include "engine/ExcelLoadConfig.h"
#include "engine/SessionChecks.h"
#include "engine/SessionFile.h"
#include "engine/SessionSettings.h"
#include "platform/UiServices.h"
#include "ui/common/Application.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/QtServices.h"
#include "ui/common/QtText.h"
#include "ui/common/RecentFiles.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/import/FieldMapModel.h"
#include "ui/import/LoadTypeBox.h"
#include "ui/import/PreviewGrids.h"
#include "ui/import/RejectsLink.h"
#include "ui/import/SaveSessionDlg.h"
#include "ui/import/SaveSqlDlg.h"
#include "ui/import/SelectColumnsDlg.h"
#include "ui/import/SessionLoadOption.h"
#include "ui/import/SheetChoice.h"
#include "ui/import/WorkbookLoader.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/import/XlsLoadRun.h"

namespace tavrio {

void TXlsLoadForm::cbbLoadRowsChange() {
    edtLoadRows->setVisible(cbbLoadRows->currentIndex() > 0);
}

void TXlsLoadForm::cbbLoadTypeChange() {
    const bool update = ChosenLoadType(*cbbLoadType) == TLoadType::Update;
    lblUpdateKey->setVisible(update);
    cbbUpdateKey->setVisible(update);
}

void TXlsLoadForm::SetRunning(bool running) {
    FRunning = running;
    EnableCommands();
}

void TXlsLoadForm::EnableCommands() {
    const bool running = FRunning;
    btnImport->setEnabled(!running);
    btnCheck->setEnabled(!running);
    // Resume reads where the earlier run stopped from the log file.
    btnResume->setEnabled(!running && !edtLogFile->FileName().trimmed().isEmpty());
    btnSaveSql->setEnabled(!running);
    btnStop->setEnabled(running);
    // The preview and the run share the row source: the source side waits for the run.
    for (QWidget* source :
         {static_cast<QWidget*>(edtFilename), static_cast<QWidget*>(cbbSheet),
          static_cast<QWidget*>(chkHeader), static_cast<QWidget*>(btnSelectColumn)}) {
        source->setEnabled(!running);
    }
}

bool TXlsLoadForm::ValidateSettings() {
    using TPlace = TSessionProblem::TPlace;
    const TExcelLoadConfig session = CurrentSession();
    std::optional<TSessionProblem> problem = ValidateSession(session, spSource);
    // The run reads the workbook the row source has open: refuse when the box names another.
    if (!problem && (!FController.HasWorkbook() ||
                     QFileInfo(edtFilename->FileName()) != QFileInfo(OpenWorkbook()))) {
        problem = TSessionProblem{TPlace::DataFile, 0, "Can not open file " + session.DataFile};
    }
    if (!problem) {
        problem = ValidateSession(session, spMapping | spRunOptions);
    }
    if (!problem) {
        return true;
    }
    ShowMessage(problem->Message);
    switch (problem->Place) {
        case TPlace::DataFile:
            edtFilename->Edit()->setFocus();
            break;
        case TPlace::Table:
            cbbTable->setFocus();
            break;
        case TPlace::UpdateKey:
            cbbUpdateKey->setFocus();
            break;
        case TPlace::Field: {
            const int row = problem->FieldIndex;
            FieldGrid->setFocus();
            FieldGrid->scrollTo(FieldGrid->model()->index(std::max(row - 1, 0), 0),
                                QAbstractItemView::PositionAtTop);
            FieldGrid->selectRow(row);
            break;
        }
    }
    return false;
}

TExcelLoadConfig TXlsLoadForm::CurrentSession() const {
    TExcelLoadConfig session = FController.Session();
    session.DataFile = ToUtf8(edtFilename->FileName());
    session.Sheet = ToUtf8(ChosenSheetName(*cbbSheet));
    session.Header = chkHeader->isChecked();
    session.Schema = ToUtf8(cbbSchema->currentText());
    session.Table = ToUtf8(cbbTable->currentText());
    session.LoadPart = cbbLoadRows->currentIndex() > 0;
    session.LoadRows = edtLoadRows->value();
    session.SkipRows = edtSkipRows->value();
    session.LoadType = ChosenLoadType(*cbbLoadType);
    session.UpdateKey = ToUtf8(cbbUpdateKey->currentText());
    TakeChosenLoadOption(FRun->Config, session);
    return session;
}

void TXlsLoadForm::PressImport() {
    if (btnImport->isEnabled()) {
        RunImport(TImportTarget::Database);
    }
}

void TXlsLoadForm::RunImport(TImportTarget target, TRunKind kind) {
    if (FRunning || FClosing) {
        return;
    }
    FOutcome = TImportOutcome::NotRun;
    if (FLoader->IsBusy()) {
        // The run reads the whole workbook: it starts once the reading has ended.
        if (!FPendingRun) {
            Log(tr("The import starts once %1 is read.").arg(edtFilename->FileName()));
        }
        FPendingRun = TPendingRun{target, kind};
        return;
    }
    if (!ValidateSettings()) {
        return;
    }
    SetRunning(true);
    if (target == TImportTarget::Script && !FSaveSql->Execute()) {
        SetRunning(false);
        return;
    }
    TImportSettings settings;
    settings.Session = CurrentSession();
    settings.LogFile = ToUtf8(edtLogFile->FileName());
    settings.Target = target;
    settings.ScriptFile = ToUtf8(FSaveSql->FileName());
    settings.Unicode = FSaveSql->Unicode();
    settings.Check = kind == TRunKind::Check;
    settings.Resume = kind == TRunKind::Resume;
    // The run keeps its state (and the row source it reads) alive whatever happens to the form
    // while window messages are handled between rows.
    const std::shared_ptr<TXlsLoadRun> run = FRun;
    const std::shared_ptr<TExcelReader> reader = FController.Reader();
    run->StopRequested = false;
    run->Loader.SetLogToMemo(true);
    run->Loader.SetLogFile(settings.LogFile);
    pgcPages->setCurrentIndex(1);
    memOutput->clear();
    lblRejects->setVisible(false);
    auto* pump = dynamic_cast<TQtMessagePump*>(&MessagePumpService());
    if (pump != nullptr) {
        pump->Reset();
    }

    const TImportOutcome outcome = run->Execute(settings, *reader);
    if (run->Closing) {
        return;  // the form is closing or gone: touch none of it
    }
    if (pump != nullptr) {
        // Where the event loop takes over again: the end of the run counts in the gaps.
        pump->ProcessNow();
        if (run->Closing) {
            return;
        }
        FLongestGap = pump->LongestGapMs();
    }
    FOutcome = outcome;
    if (!run->Raised) {
        lblRejects->ShowRejects(run->Loader, settings.Check);
    }
    SetRunning(false);
}

void TXlsLoadForm::StopImport() {
    if (!FRunning) {
        return;
    }
    FRun->StopRequested = true;
    FRun->Loader.Stop();
    Log(QStringLiteral("Stopped"));
    SetApplicationTitle(QStringLiteral("TavrioImport Stop"));
}

void TXlsLoadForm::Log(const QString& text) {
    // After the lines the run has gathered so far.
    FRun->LogView.AppendLine(ToUtf8(text));
    FRun->LogView.Flush();
}

void TXlsLoadForm::btnHelpClick() {
    ShowHtmlHelp(this, HelpPath(HelpTopic()));
}

void TXlsLoadForm::SetLogFileName(const QString& fileName) {
    edtLogFile->SetFileName(fileName);
}

bool TXlsLoadForm::CanClose() {
    FClosing = true;
    FRun->Closing = true;
    FRun->Loader.SetLogToMemo(false);
    FRun->Loader.Stop();
    return true;
}

void TXlsLoadForm::Terminate() {
    CanClose();
}

QMenu* TXlsLoadForm::FileMenu() {
    if (FFileMenu != nullptr) {
        return FFileMenu;
    }
    FFileMenu = new QMenu(tr("&File"), this);
    FFileMenu->setObjectName(QStringLiteral("mnuFile"));
    // Inside the main window, its Sql Query, Open Sql File and Open Session as well.
    if (window() != this && ChildWindowHost() != nullptr) {
        FFileMenu->addActions(ChildWindowHost()->SharedFileActions());
    }
    FFileMenu->addSeparator();
    QAction* saveSession = FFileMenu->addAction(tr("Save Session"));
    saveSession->setObjectName(QStringLiteral("mniSave"));
    saveSession->setToolTip(tr("Save Session"));
    saveSession->setStatusTip(tr("Save Session"));
    connect(saveSession, &QAction::triggered, this, &TXlsLoadForm::SaveSession);
    return FFileMenu;
}

void TXlsLoadForm::SaveSession() {
    SaveSessionAs(this, CurrentSession(), QStringLiteral("Excel Load Session (*.xlf)|*.xlf"));
}

void TXlsLoadForm::LoadSession(const QString& fileName) {
    TExcelLoadConfig session;
    try {
        CheckSessionFile(ToUtf8(fileName));
        session.LoadFromFile(ToUtf8(fileName));
    } catch (const std::exception& e) {
        ShowMessage(e.what());
        return;
    }
    try {
        ApplySession(session, fileName);
    } catch (const std::exception& e) {
        ShowMessage(fileName.toStdString() + ": " + e.what());
        return;
    }
    RememberRecentFile(fileName);
}

void TXlsLoadForm::ApplySession(const TExcelLoadConfig& session, const QString& fileName) {
    // The session's sheet, columns and fields are laid over the workbook it names: it is read
    // here, whatever its size.
    FApplyingSession = true;
    struct TApplied {
        bool& Flag;
        ~TApplied() { Flag = false; }
    } applied{FApplyingSession};
    // A relative workbook path is taken from the session file's folder.
    QString dataFile = ToQString(session.DataFile);
    if (!dataFile.isEmpty() && QFileInfo(dataFile).isRelative()) {
        dataFile = QFileInfo(fileName).dir().filePath(dataFile);
    }
    if (!dataFile.isEmpty()) {
        if (QFileInfo(dataFile).isFile()) {
            edtFilename->SetFileName(dataFile);
        } else {
            ShowMessage("Can not open file " + session.DataFile);
        }
    }
    const QString sheet = ToQString(session.Sheet);
    if (!sheet.isEmpty() && sheet != ChosenSheetName(*cbbSheet)) {
        int index = cbbSheet->findData(sheet);
        if (index < 0) {
            index = cbbSheet->findText(sheet, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        }
        if (index >= 0) {
            FFilling = true;
            cbbSheet->setCurrentIndex(index);
            FFilling = false;
            cbbSheetChange();
        }
    }
    if (chkHeader->isChecked() != session.Header) {
        FFilling = true;
        chkHeader->setChecked(session.Header);
        FFilling = false;
        FillPreview();
    }
    if (!session.Columns.empty()) {
        FController.SetColumns(session.Columns);
        FSelectColumns->SetSelectedColumns(session.Columns);
        FillPreview();
    }
    const QString schema = ToQString(session.Schema);
    if (!schema.isEmpty() && FRun->Config.HasSchemas && cbbSchema->findText(schema) < 0) {
        // A schema the server does not list (gone, or not visible to this user) stays the
        // session's: the run then fails naming it instead of writing into the default schema.
        cbbSchema->addItem(schema);
    }
    if (!schema.isEmpty() && cbbSchema->findText(schema) >= 0) {
        cbbSchema->setCurrentIndex(cbbSchema->findText(schema));
    }
    if (!session.Table.empty()) {
        FFilling = true;
        cbbTable->setEditText(ToQString(session.Table));
        FFilling = false;
        cbbTableChange();
    }
    // The session's fields over the automatic mapping.
    FController.LayFieldsOver(session.Fields);
    FFieldModel->Reload();
    const std::vector<TMappedField>& fields = FController.Session().Fields;
    for (std::size_t i = 0; i < session.Fields.size() && i < fields.size(); ++i) {
        FPreviewGrids->SetFieldHeading(static_cast<int>(i), ToQString(fields[i].Field));
    }
    cbbLoadRows->setCurrentIndex(session.LoadPart ? 1 : 0);
    edtLoadRows->setValue(session.LoadRows);
    edtSkipRows->setValue(session.SkipRows);
    ChooseLoadType(*cbbLoadType, session.LoadType);
    cbbUpdateKey->setEditText(ToQString(session.UpdateKey));
    cbbLoadTypeChange();
    if (FRun->Config.HasLoadOptions) {
        // The session's own choice, if it names one, goes before the Options menu's.
        FController.Session().LoadOption = session.LoadOption;
    }
}

}  // namespace tavrio
