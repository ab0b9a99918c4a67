#pragma once

#include <memory>

#include "engine/DataLoader.h"
#include "ui/import/WizardPage.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tavrio {

class TGUIProgressMonitor;
class TMemoLogView;
class TRejectsLink;

// Wizard page 4: runs the import from the session record into the database, with its progress
// and messages, and saves the session.
class TOutputDlg : public TWizardPage {
    Q_OBJECT

public:
    explicit TOutputDlg(TImportWizard& wizard);
    ~TOutputDlg() override;

    QLabel* lblNotify;
    QProgressBar* pbImport;
    QLabel* lblPercent;
    QLabel* lblMessage;
    QPlainTextEdit* memOutput;
    // Under the log: the reject workbook of the last run, when it wrote one.
    TRejectsLink* lblRejects;
    QPushButton* btnBack;
    QPushButton* btnStop;
    QPushButton* btnClose;
    QPushButton* btnSaveConfig;

    // Runs the import (page 3's Import). While it runs only Stop is enabled here and the other
    // pages take no commands. An error that ends the run is written into the memo and handed
    // to the application's error handler; the buttons return either way. A Check runs the same
    // rows and rolls them back at the end.
    void Run(bool check = false);
    bool IsRunning() const { return FRunning; }

    void btnBackClick();
    void btnStopClick();
    void btnSaveConfigClick();

private:
    void SetRunning(bool running);

    TDataLoader FLoader;
    bool FRunning = false;
    // Stop was pressed during the current run.
    bool FStopRequested = false;
    std::unique_ptr<TGUIProgressMonitor> FMonitor;
    std::unique_ptr<TMemoLogView> FLog;
};

}  // namespace tavrio
