#pragma once

#include <QDialog>
#include <functional>

namespace tavrio {

class THyperLink;

// The start-a-task dialog: three links, each running one of the main window's commands and then
// closing the dialog.
class TStartTaskDlg : public QDialog {
    Q_OBJECT

public:
    struct TCommands {
        std::function<void()> Wizard;
        std::function<void()> ImportExcel;
        std::function<void()> OpenSession;
    };
    TStartTaskDlg(TCommands commands, QWidget* parent = nullptr);

    THyperLink* lnkWizard;
    THyperLink* lnkImport;
    THyperLink* lnkSession;

private:
    // Closes the dialog first, so the command's own windows open over the main window.
    void Run(const std::function<void()>& command);
};

}  // namespace tavrio
