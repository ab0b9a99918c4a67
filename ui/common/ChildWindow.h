#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace tavrio {

class TConfig;
class TDataOperator;

// A window that the main window holds as an MDI child with a tab of its own (import forms and
// query windows). The main window owns it from OpenChildWindow until it closes.
class TChildWindow : public QWidget {
    Q_OBJECT

public:
    explicit TChildWindow(QWidget* parent = nullptr) : QWidget(parent) {}

    // Asked before the window closes by its close box, the Window menu or the main window
    // closing (not by Exit). A window that answers false stays open; a window may also do its
    // own closing work here (an import form stops its run).
    virtual bool CanClose() { return true; }
    // The "File" menu that takes the place of the main window's while this window is active;
    // nullptr keeps the main window's. The window owns the menu.
    virtual QMenu* FileMenu() { return nullptr; }
    // The program is ending without asking (Exit): stop what runs, keep what is written.
    virtual void Terminate() {}
    // The help topic F1 shows while the window is active ("/using/query.html").
    virtual QString HelpTopic() const { return QStringLiteral("/index.html"); }

signals:
    // The window's tab shows another text (the window's caption stays).
    void tabCaptionChanged(const QString& caption);
};

// What the main window asks of a query window.
class TQueryWindow : public TChildWindow {
    Q_OBJECT

public:
    using TChildWindow::TChildWindow;
    // Replaces the editor's text.
    virtual void SetSqlText(const QString& sql) = 0;
    // Loads a script file into the editor (errors raise TException naming the file).
    virtual void LoadSqlFile(const QString& fileName) = 0;
    // The Run command.
    virtual void RunSql() = 0;
};

// How the last run of an import form ended, for unattended runs' exit codes.
enum class TImportOutcome {
    NotRun,      // nothing was imported: refused by its checks, or never started
    Complete,    // every row was written
    Incomplete,  // the run ended, but rows failed or it was stopped
    Failed       // an error ended the run
};

// What the main window and an unattended run ask of an import form.
class TImportWindow : public TChildWindow {
    Q_OBJECT

public:
    using TChildWindow::TChildWindow;
    virtual void FillSchemaList(const std::vector<std::string>& schemas,
                                const std::string& defaultSchema) = 0;
    virtual void LoadTableList() = 0;
    // Applies a session file; its messages go through the message-box service.
    virtual void LoadSession(const QString& fileName) = 0;
    // Takes this workbook as the form's workbook, as if chosen with the browse button.
    virtual void TakeWorkbook(const QString& fileName) { (void)fileName; }
};

// The windows that plug into the main window, by class. The program registers its classes at
// start-up (RegisterWindowClasses in ui/shell); tests register their own. The main window makes
// each window on its own data operator, which outlives the window.
struct TChildWindowClasses {
    std::function<TQueryWindow*(TDataOperator& data)> QueryWindow;    // "TSqlForm"
    std::function<TImportWindow*(TDataOperator& data)> ImportWindow;  // "TXlsLoadForm"
    // Runs the import wizard modally over `owner` with the main window's dialect.
    std::function<void(QWidget* owner, TConfig& dialect)> Wizard;
};
TChildWindowClasses& ChildWindowClasses();

// The main window as the children see it.
class TChildWindowHost {
public:
    virtual ~TChildWindowHost() = default;
    // Makes a window with `make`, takes ownership of it, makes it a maximized MDI child with a
    // tab captioned `tabCaption`, and returns it; the caller fills it and then shows it. When
    // making it fails (no such class, or it raises) shows the "System Error" box and returns
    // nullptr: no window or tab is opened.
    virtual TChildWindow* OpenChildWindow(const std::function<TChildWindow*()>& make,
                                          const QString& tabCaption) = 0;
    // Opens a query window with the statement as its tab caption, puts the statement into its
    // editor and runs it. nullptr when no query window could be opened.
    virtual TQueryWindow* OpenQueryWithSql(const QString& sql) = 0;
    // The main window's commands that a child's own File menu offers as well, in menu order.
    virtual QList<QAction*> SharedFileActions() const { return {}; }
};
// The main window while it exists, else nullptr.
TChildWindowHost* ChildWindowHost();
void SetChildWindowHost(TChildWindowHost* host);

}  // namespace tavrio
