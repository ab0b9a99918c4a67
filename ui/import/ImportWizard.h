#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

class QWidget;

namespace tavrio {

class TConfig;
class TExcelLoadConfig;
class TExcelReader;
class TImportController;
class TOpenExcelDlg;
class TOutputDlg;
class TPreviewDlg;
class TSetTableDlg;

// One run of the import wizard: the import controller the four pages show (the workbook, the
// table, the mapping and the session), the main window's dialect that page 4's runs write with,
// the four pages and their page-open flags. Everything is released with the wizard.
class TImportWizard : public QObject {
    Q_OBJECT

public:
    // The dialect belongs to the main window and must outlive the wizard.
    explicit TImportWizard(TConfig& dialect, QWidget* owner = nullptr);
    ~TImportWizard() override;

    // Shows page 1 and returns; the wizard has ended when Ended() holds (finished is emitted).
    void Start();
    // Start, then handles events until the wizard has ended (the Wizard command).
    void Exec();
    bool Ended() const;

    // Closes the wizard from page `pageNumber` (1 to 4): for each page still open, in page order,
    // its flag is cleared and, unless it is the calling page, it is closed.
    void CloseWizardPages(int pageNumber);
    // Whether page 4 is running an import.
    bool IsRunning() const;

    TImportController& Controller() { return *FController; }
    TExcelLoadConfig& Session();
    // The open row source; only once a workbook has opened.
    TExcelReader& Reader();
    TConfig& Dialect() { return FDialect; }
    TOpenExcelDlg& Page1() { return *FPage1; }
    TSetTableDlg& Page2() { return *FPage2; }
    TPreviewDlg& Page3() { return *FPage3; }
    TOutputDlg& Page4() { return *FPage4; }
    // The dialect's data operator.

signals:
    void finished();

private:
    TConfig& FDialect;
    std::unique_ptr<TImportController> FController;
    // Declared after what they refer to (the dialect and the controller), so the pages are
    // destroyed first, page 4 to page 1.
    std::unique_ptr<TOpenExcelDlg> FPage1;
    std::unique_ptr<TSetTableDlg> FPage2;
    std::unique_ptr<TPreviewDlg> FPage3;
    std::unique_ptr<TOutputDlg> FPage4;
    std::array<bool, 4> FOpen{};
    bool FFinished = false;
    QPointer<QWidget> FOwner;
};

// The main window's Wizard command: runs the wizard over `owner` until it ends.
void RunImportWizard(QWidget* owner, TConfig& dialect);

}  // namespace tavrio
