#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

class QWidget;

namespace tavrio {

class TAccessWriter;
class TConfig;
class TDataOperator;
class TExcelLoadConfig;
class TExcelReader;
class TOpenExcelDlg;
class TOutputDlg;
class TPreviewDlg;
class TSetTableDlg;
class TSqlCreator;

// One run of the import wizard: the session record and the row source the four pages share, the
// statement builder and database writer made by the main window's dialect (the writer holds the
// builder), the four pages and their page-open flags. Everything is released with the wizard.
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

    TExcelLoadConfig& Session() { return *FSession; }
    TExcelReader& Reader() { return *FReader; }
    TSqlCreator& Creator() { return *FCreator; }
    TAccessWriter& Writer() { return *FWriter; }
    TOpenExcelDlg& Page1() { return *FPage1; }
    TSetTableDlg& Page2() { return *FPage2; }
    TPreviewDlg& Page3() { return *FPage3; }
    TOutputDlg& Page4() { return *FPage4; }
    // The dialect's data operator.
    TDataOperator& Data() { return FData; }

signals:
    void finished();

private:
    TDataOperator& FData;
    std::unique_ptr<TExcelLoadConfig> FSession;
    std::unique_ptr<TExcelReader> FReader;
    std::unique_ptr<TSqlCreator> FCreator;
    std::unique_ptr<TAccessWriter> FWriter;
    // Declared after what they refer to (the session, the reader and the targets), so the pages
    // are destroyed first, page 4 to page 1.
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
