/*
 * Page 4 of the import wizard. Run builds import settings from the wizard's session and the chosen
 * load option, then runs an import job over the wizard's row source with the page's data loader,
 * progress monitor and memo log. SetRunning disables this page's buttons except Stop, and the
 * other three pages, for the run's length; btnStopClick only asks the loader to stop. After a run,
 * normal or failed, the monitor and log are flushed and the buttons come back; only a run that
 * returns normally shows the reject link.
 */
#include "ui/import/OutputDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "engine/ExcelLoadConfig.h"
#include "engine/ImportJob.h"
#include "engine/ProgressMonitor.h"
#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/Guarded.h"
#include "ui/common/QtText.h"
#include "ui/import/GUIProgressMonitor.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/MemoLogView.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/PreviewDlg.h"
#include "ui/import/RejectsLink.h"
#include "ui/import/SaveSessionDlg.h"
#include "ui/import/SessionLoadOption.h"
#include "ui/import/SetTableDlg.h"

namespace tavrio {

namespace {

// Page 4's bar keeps a range of at least one step, so a run of no rows shows an empty bar.
class TPageProgress : public TGUIProgressMonitor {
public:
    // Held as a QPointer, so a bar already destroyed is skipped.
    explicit TPageProgress(QProgressBar& bar) : FBar(&bar) {}
    void SetMax(std::int32_t count) override {
        TGUIProgressMonitor::SetMax(count);
        if (FBar) {
            // SetMax(0) sets a maximum of 1, so the bar at value 0 shows empty instead of the busy
            // indicator Qt draws when minimum and maximum are both 0.
            FBar->setMaximum(std::max(count, 1));
        }
    }

private:
    QPointer<QProgressBar> FBar;
};

}  // namespace

TOutputDlg::TOutputDlg(TImportWizard& wizard) : TWizardPage(wizard, 4, tr("Import Data")) {
    setObjectName(QStringLiteral("OutputDlg"));
    lblNotify = new QLabel(this);
    lblNotify->setObjectName(QStringLiteral("lblNotify"));
    lblNotify->setAccessibleName(tr("Notice"));
    QPalette red = lblNotify->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblNotify->setPalette(red);
    Body()->addWidget(lblNotify);

    auto* progress = new QHBoxLayout;
    pbImport = new QProgressBar(this);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->setAccessibleName(tr("Import progress"));
    pbImport->setTextVisible(false);
    lblPercent = new QLabel(this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblPercent->setAccessibleName(tr("Percent done"));
    lblPercent->setMinimumWidth(lblPercent->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    progress->addWidget(pbImport, 1);
    progress->addWidget(lblPercent);
    Body()->addLayout(progress);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAccessibleName(tr("Progress"));
    lblMessage->setWordWrap(true);
    lblMessage->setMinimumHeight(lblMessage->fontMetrics().lineSpacing() * 2);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Body()->addWidget(lblMessage);

    auto* lblOutput = new QLabel(tr("Output"), this);
    memOutput = new QPlainTextEdit(this);
    memOutput->setObjectName(QStringLiteral("memOutput"));
    memOutput->setAccessibleName(lblOutput->text());
    memOutput->setReadOnly(true);
    memOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblOutput->setBuddy(memOutput);
    Body()->addWidget(lblOutput);
    Body()->addWidget(memOutput, 1);
    lblRejects = new TRejectsLink(this);
    Body()->addWidget(lblRejects);

    btnBack = AddButton("btnBack", tr("Back"));
    btnStop = AddButton("btnStop", tr("Stop"));
    btnStop->setEnabled(false);
    btnClose = AddButton("btnClose", tr("Close"));
    btnClose->setToolTip(tr("Close wizard and see import results"));
    btnSaveConfig = AddButton("btnSaveConfig", tr("Save Session"));

    connect(btnBack, &QPushButton::clicked, this, Guarded([this] { btnBackClick(); }));
    connect(btnStop, &QPushButton::clicked, this, Guarded([this] { btnStopClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &TOutputDlg::close);
    connect(btnSaveConfig, &QPushButton::clicked, this, Guarded([this] { btnSaveConfigClick(); }));

    // The monitor and the memo log are made once and serve every run of the page.
    FMonitor = std::make_unique<TPageProgress>(*pbImport);
    FMonitor->SetProgressBar(pbImport);
    FMonitor->SetMessageLabel(lblMessage);
    FMonitor->SetNoticeLabel(lblNotify);
    FMonitor->SetPercentLabel(lblPercent);
    FLog = std::make_unique<TMemoLogView>();
    FLog->SetMemo(memOutput);
}

TOutputDlg::~TOutputDlg() = default;

void TOutputDlg::SetRunning(bool running) {
    btnStop->setEnabled(running);
    btnClose->setEnabled(!running);
    btnBack->setEnabled(!running);
    btnSaveConfig->setEnabled(!running);
    FWizard.Page1().setEnabled(!running);
    FWizard.Page2().setEnabled(!running);
    FWizard.Page3().setEnabled(!running);
}

void TOutputDlg::Run(bool check) {
    // Each run starts with an empty memo and no reject link left from the run before.
    memOutput->clear();
    lblRejects->setVisible(false);
    SetRunning(true);
    TImportSettings settings;
    settings.Session = FWizard.Session();
    settings.Check = check;
    TakeChosenLoadOption(FWizard.Dialect(), settings.Session);
    // The page shows the rows' messages only.
    settings.StartEndLines = false;
    // FRunning gates btnStopClick; FStopRequested is reset so a stop from an earlier run doesn't
    // mark this one.
    FRunning = true;
    FStopRequested = false;
    try {
        // The run is over when PerformImport returns or throws.
        TImportJob job(FWizard.Dialect(), FLoader, *FMonitor, FLog.get());
        job.PerformImport(settings, FWizard.Reader());
    } catch (const std::exception& e) {
        FRunning = false;
        FMonitor->Flush();
        FLog->AppendLine(e.what());
        FLog->Finish();
        SetRunning(false);
        HandleException(e.what());
        return;
    }
    FRunning = false;
    if (FStopRequested) {
        // The progress line says so too, not only the log.
        FMonitor->MarkStopped();
    }
    // Flushed before the buttons return, so the page shows the run's last progress and lines.
    FMonitor->Flush();
    FLog->Finish();
    // The reject link is read from this run's loader, together with whether the run was a check.
    lblRejects->ShowRejects(FLoader, check);
    SetRunning(false);
}

void TOutputDlg::btnBackClick() {
    FWizard.Page3().ShowInsteadOf(*this);
}

void TOutputDlg::btnStopClick() {
    // Ignored outside a run.
    if (!FRunning) {
        return;
    }
    // Only asks the loader to stop; the run ends later, and Run marks the progress line once
    // PerformImport returns.
    FLoader.Stop();
    FStopRequested = true;
    FLog->AppendLine("Stopped");
    // Flushed at once so "Stopped" shows without waiting for the batch timer.
    FLog->Flush();
    // Close is enabled while the stopped run is still ending, even though SetRunning(true)
    // disabled it.
    btnClose->setEnabled(true);
}

void TOutputDlg::btnSaveConfigClick() {
    // A copy, so the load option taken for saving leaves the wizard's session as it was.
    TExcelLoadConfig session = FWizard.Session();
    TakeChosenLoadOption(FWizard.Dialect(), session);
    SaveSessionAs(this, session, QStringLiteral("Xls Load File (*.xlf)|*.xlf"));
}

}  // namespace tavrio
