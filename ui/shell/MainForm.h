#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "ui/common/ChildWindow.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QToolBar;

namespace tavrio {

class TAboutBoxDialog;
class TConfig;
class TDataOperator;
class TWindowTabs;

inline constexpr const char* kHomepageUrl = "https://tavrio.example.org/";
inline constexpr const char* kSupportAddress = "support@tavrio.example.org";

// The program's frame: an MDI area whose child windows (import forms, query windows) each have
// a tab in the tab bar above it, the menus and tool bar of the program's commands, and the
// logged-on state of the user interface. It works on the data operator it is given, which must
// outlive it, and makes every child window and the wizard's dialect on it.
class TMainForm : public QMainWindow, public TChildWindowHost {
    Q_OBJECT

public:
    // With `runLogon` the Logon command runs before the window is first shown (a start without
    // command-line parameters). The window installs itself as the children's host.
    TMainForm(TDataOperator& dataOperator, bool runLogon, QWidget* parent = nullptr);
    ~TMainForm() override;

    TChildWindow* OpenChildWindow(const std::function<TChildWindow*()>& make,
                                  const QString& tabCaption) override;
    TQueryWindow* OpenQueryWithSql(const QString& sql) override;
    QList<QAction*> SharedFileActions() const override;

    // The program's commands, made once by setupActions; their object names are those in the
    // comments (tests and accessibility find them by these).
    struct TActions {
        QAction* Logon = nullptr;         // actLogon
        QAction* Logoff = nullptr;        // actLogoff
        QAction* Import = nullptr;        // actImport
        QAction* Query = nullptr;         // actQuery
        QAction* OpenXlsLoad = nullptr;   // actOpenXlsLoad
        QAction* OpenSql = nullptr;       // actOpenSql
        QAction* Wizard = nullptr;        // actWizard
        QAction* Exit = nullptr;          // actExit
        QAction* Content = nullptr;       // mniContent
        QAction* Homepage = nullptr;      // mniHomepage
        QAction* SupportEmail = nullptr;  // mniSupportEmail
        QAction* About = nullptr;         // mniAbout
        // The Options menu's load options, one of them checked (ChosenLoadOption).
        QAction* InsertRowByRow = nullptr;  // mniInsertRowByRow
        QAction* CopyInBatches = nullptr;   // mniCopyInBatches
    };
    const TActions& Actions() const { return FActions; }

    // The logged-on state: the commands, and the status bar's note of a read-only database.
    void SetLoggedOnActions();
    void SetLoggedOffActions();

    // The commands.
    void actLogonExecute();
    void actLogoffExecute();
    void actImportExecute();
    void actQueryExecute();
    void actOpenXlsLoadExecute();
    void actOpenSqlExecute();
    void actWizardExecute();
    void actExitExecute();

    // An import form opened as Import Excel opens one (schema and table lists filled), not yet
    // shown; nullptr when it could not be made.
    TImportWindow* NewImportForm();

    // Opens a file as the user would: a workbook (.xls, .xlsx) in a new import form, a session
    // file (.xlf) as Open Session does. Needs a connection; a file that is missing or of another
    // kind is refused with a message naming it. Used for the command line's files, drops and the
    // recent files.
    void OpenFile(const QString& fileName);
    // The command line's files: opened once the window is shown and logged on (in place of the
    // start-a-task dialog), or after a later successful Logon.
    void OpenWhenShown(const QStringList& files);
    // The File menu's "Recent Files" (mnuRecent): the workbooks and sessions opened last.
    QMenu* RecentMenu() const { return FRecentMenu; }

    // The child windows in tab order, and the active one.
    QList<TChildWindow*> ChildWindows() const;
    TChildWindow* ActiveChild() const;
    QTabBar* TabBar() const { return FTabs; }
    QMdiArea* MdiArea() const { return FMdi; }
    // "Read-only" at the right of the status bar (lblReadOnly), shown while logged on to a
    // database this user cannot write.
    QLabel* ReadOnlyNote() const { return FReadOnlyNote; }
    TDataOperator& Data() const { return FData; }
    // The dialect of the database of the last logon, made anew after each (so its flags follow
    // the database); the one a running wizard was given stays alive until the wizard ends.
    TConfig& Dialect() const { return *FConfig; }
    bool StartDialogShown() const { return FStartShown; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupActions();
    void setupMenus();
    QAction* MakeAction(const char* name, const QString& caption, const QString& hint,
                        const QKeySequence& key, void (TMainForm::*command)());
    void ShowStartTask();
    // The shared open dialog of Open Session and Open Sql File.
    std::optional<QString> AskOpenFile(const QString& caption, const QString& extension,
                                       const QString& filter);
    void ChildClosed(QMdiSubWindow* window);
    void SubWindowActivated(QMdiSubWindow* window);
    void UpdateWindowMenu();
    void UpdateRecentMenu();
    // The files the command line named, not yet opened.
    void OpenPendingFiles();
    // A new dialect for the operator's database, and the Options menu it allows.
    void MakeDialect();
    // Checks the load option of the user's settings.
    void ShowLoadOption();
    // "Tavrio - shop.mdb", or "Tavrio - sales on db1:5432" for a server: never a password.
    QString LoggedOnCaption() const;

    TDataOperator& FData;
    std::shared_ptr<TConfig> FConfig;
    bool FStartShown = false;
    QMdiArea* FMdi;
    QTabBar* FTabs;
    std::unique_ptr<TWindowTabs> FWindows;
    QToolBar* FToolBar = nullptr;
    TAboutBoxDialog* FAbout;
    QLabel* FReadOnlyNote;
    TActions FActions;
    QMenu* FFileMenu = nullptr;
    QMenu* FWindowMenu = nullptr;
    QMenu* FRecentMenu = nullptr;
    QStringList FPendingFiles;
    QMenu* FOptionsMenu = nullptr;
    QAction* FMergedFileMenu = nullptr;
    QList<QAction*> FWindowCommands;
};

}  // namespace tavrio
