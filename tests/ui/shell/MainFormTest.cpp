/*
 * Tests the main window: logon and logoff, the tab bar that follows the child windows, the menus,
 * the status bar, opening files, the recent-file list and where the window opens. All tests share
 * one data operator and a file database made once in a temporary directory by initTestCase, which
 * also sends the exception log there and makes every query window a test child window. Modal
 * dialogs are answered by TModalAnswers handlers keyed by the dialog's name, and messages go to
 * TCapturedMessages instead of the screen. Tests that swap a child-window factory put the old one
 * back before checking. cleanup logs off after each test, so every test starts disconnected.
 */
#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>

#include "database/DataOperator.h"
#include "engine/Config.h"
#include "platform/Exception.h"
#include "support/Drops.h"
#include "support/ReadOnlyAccess.h"
#include "support/TestChildWindow.h"
#include "support/UiPgServer.h"
#include "support/UiTestSupport.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/LoadOptionSetting.h"
#include "ui/common/QtText.h"
#include "ui/common/RecentFiles.h"
#include "ui/database/LogonDlg.h"
#include "ui/shell/MainForm.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

// The commands that need a connection: disabled while logged off and enabled after a logon. The
// tests loop over them with QVERIFY2 so that a failure names the action.
const QStringList kConnectionActions = {
    QStringLiteral("actLogoff"),      QStringLiteral("actImport"),  QStringLiteral("actQuery"),
    QStringLiteral("actOpenXlsLoad"), QStringLiteral("actOpenSql"), QStringLiteral("actWizard")};

// Looks the action up among the form's children by its object name and reports whether it is
// enabled.
bool Enabled(const TMainForm& form, const QString& action) {
    return form.findChild<QAction*>(action)->isEnabled();
}

// Collects the tab texts left to right, so a whole tab bar can be compared with one expected list.
QStringList TabTitles(const TMainForm& form) {
    QStringList titles;
    for (int i = 0; i < form.TabBar()->count(); ++i) {
        titles.append(form.TabBar()->tabText(i));
    }
    return titles;
}

// An import form that records what the main window asks of it.
class TRecordingImportForm : public TImportWindow {
public:
    TRecordingImportForm() { setObjectName(QStringLiteral("RecordingImportForm")); }
    // The schema and table list requests do nothing, so the form needs no tables in the database.
    void FillSchemaList(const std::vector<std::string>&, const std::string&) override {}
    void LoadTableList() override {}
    void LoadSession(const QString& file) override {
        Calls.append(QStringLiteral("Session ") + file);
    }
    void TakeWorkbook(const QString& file) override {
        Calls.append(QStringLiteral("Workbook ") + file);
    }
    // Every request this form received, oldest first.
    QStringList Calls;
};

// Joins the recorded calls of every recording import form in ChildWindows order. Other children
// fail the dynamic_cast and add nothing, so the result counts only files opened in import forms.
QStringList ImportCalls(const TMainForm& form) {
    QStringList calls;
    for (TChildWindow* child : form.ChildWindows()) {
        if (auto* import = dynamic_cast<TRecordingImportForm*>(child)) {
            calls += import->Calls;
        }
    }
    return calls;
}

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

    // The test's data operator: the main windows and logon dialogs of every test work on it.
    TDataOperator FData;
    // Holds the database, the exception log and the files the tests make. QTemporaryDir deletes it
    // when the test object goes.
    QTemporaryDir FDir;
    // Full path of shop.mdb inside FDir, set in initTestCase before any logon.
    QString FDatabase;

    // The logon dialog's OK pressed on the test database.
    std::function<int(QDialog&)> LogonToDatabase() {
        // The cast holds only because the handler is registered under "LogonDlg". The handler
        // points the dialog at the test database, presses Connect and returns the dialog's result,
        // as exec would.
        return [this](QDialog& dialog) {
            auto& logon = static_cast<TLogonDlg&>(dialog);
            logon.edtMdbFile()->SetFileName(FDatabase);
            logon.btConnectClick();
            return static_cast<int>(dialog.result());
        };
    }

    // Every child gets the tab title "Import Excel" but the window title "Child n". This lets
    // tests tell what the tab shows from what the window is called. The last child opened ends up
    // active.
    void OpenChildren(TMainForm& form, int count) {
        for (int i = 0; i < count; ++i) {
            TChildWindow* child = form.OpenChildWindow([] { return new TTestChildWindow; },
                                                       QStringLiteral("Import Excel"));
            QVERIFY(child);
            child->setWindowTitle(QStringLiteral("Child %1").arg(i + 1));
            child->show();
        }
    }

private slots:
    void initTestCase() {
        // Logons remember their databases, and the load option is stored: in the test's own
        // settings file.
        QStandardPaths::setTestModeEnabled(true);
        // Starts with no remembered databases, load option, recent files or window places.
        QSettings().clear();
        QVERIFY(FDir.isValid());
        FDatabase = FDir.filePath(QStringLiteral("shop.mdb"));
        TCapturedMessages messages;
        // Makes the database file that every file logon in the suite connects to, with messages
        // captured while it is made.
        FData.CreateMdbFile(ToUtf8(FDatabase), "", "");
        // The log goes into FDir so anErrorInAHandlerIsLoggedAndNothingShown can read exactly what
        // was written.
        SetExceptionLogPath(ToUtf8(FDir.filePath(QStringLiteral("exception.log"))));
        // Kept for the whole run, so actQuery and OpenQueryWithSql make a TTestChildWindow whose
        // Calls a test can read.
        ChildWindowClasses().QueryWindow = [](TDataOperator&) { return new TTestChildWindow; };
    }

    // Runs after every test: it leaves the shared operator disconnected and deletes the log, so
    // each test sees only its own log lines.
    void cleanup() {
        FData.Logoff();
        QFile::remove(FDir.filePath(QStringLiteral("exception.log")));
    }

    void cancelledLogonAtStartLeavesOnlyLogonAndExit() {
        // No handler is registered for the logon dialog, so its showing is only recorded and the
        // logon does not connect.
        TModalAnswers answers;
        TLogonDlg logon(FData);
        // With true, the form runs the logon itself; with false, as in most tests, no dialog is
        // shown until a test asks for one.
        TMainForm form(FData, true);
        form.show();
        QCoreApplication::processEvents();

        QCOMPARE(answers.Shown, QStringList{QStringLiteral("LogonDlg")});
        // A plain caption here; after a logoff the caption reads "Tavrio -- Not Logged On" instead
        // (see logoffClosesEveryChild).
        QCOMPARE(form.windowTitle(), QStringLiteral("Tavrio"));
        QVERIFY(Enabled(form, QStringLiteral("actLogon")));
        QVERIFY(Enabled(form, QStringLiteral("actExit")));
        for (const QString& action : kConnectionActions) {
            QVERIFY2(!Enabled(form, action), qPrintable(action));
        }
        // No child windows, so no tabs to show.
        QVERIFY(form.TabBar()->isHidden());

        // A later logon does not bring the start-a-task dialog either.
        answers.Handlers[QStringLiteral("LogonDlg")] = LogonToDatabase();
        // The handler is set only now, so this second logon is the one that connects.
        form.actLogonExecute();
        QCoreApplication::processEvents();
        QVERIFY(!Enabled(form, QStringLiteral("actLogon")));
        for (const QString& action : kConnectionActions) {
            QVERIFY2(Enabled(form, action), qPrintable(action));
        }
        QVERIFY(!answers.Shown.contains(QStringLiteral("StartTaskDlg")));
    }

    void logonAtStartShowsTheStartTaskDialogOnce() {
        TModalAnswers answers;
        answers.Handlers[QStringLiteral("LogonDlg")] = LogonToDatabase();
        TLogonDlg logon(FData);
        // With true and a handler ready, the logon happens while the form is built, so the
        // operator is connected before show.
        TMainForm form(FData, true);
        QVERIFY(FData.IsConnected());
        form.show();
        // The start-task dialog comes after the form is shown, through the event loop, so
        // QTRY_VERIFY keeps processing events until it appears or times out.
        QTRY_VERIFY(answers.Shown.contains(QStringLiteral("StartTaskDlg")));
        // A second showing, with 50 ms of events, gives the dialog a chance to come again; the
        // count must still be 1.
        form.hide();
        form.show();
        QTest::qWait(50);
        QCOMPARE(answers.Shown.count(QStringLiteral("StartTaskDlg")), 1);
        QCOMPARE(answers.Shown.first(), QStringLiteral("LogonDlg"));
    }

    void tabsFollowTheirWindows() {
        TMainForm form(FData, false);
        form.show();
        OpenChildren(form, 3);
        // The tab texts are the titles passed to OpenChildWindow, not the window titles.
        QCOMPARE(TabTitles(form), QStringList(3, QStringLiteral("Import Excel")));
        QVERIFY(form.TabBar()->isVisible());
        QCOMPARE(form.ActiveChild()->windowTitle(), QStringLiteral("Child 3"));

        // Choosing a tab brings its window to the front.
        form.TabBar()->setCurrentIndex(1);
        QCOMPARE(form.ActiveChild()->windowTitle(), QStringLiteral("Child 2"));

        // Closing the middle one activates the one on its left.
        form.MdiArea()->activeSubWindow()->close();
        // Lets the closed subwindow and its tab be removed before the tab count and active child
        // are checked.
        QCoreApplication::processEvents();
        QCOMPARE(form.TabBar()->count(), 2);
        QCOMPARE(form.ActiveChild()->windowTitle(), QStringLiteral("Child 1"));
        QCOMPARE(form.TabBar()->currentIndex(), 0);

        // Closing the first of two activates the last.
        form.MdiArea()->activeSubWindow()->close();
        QCoreApplication::processEvents();
        QCOMPARE(form.TabBar()->count(), 1);
        QCOMPARE(form.ActiveChild()->windowTitle(), QStringLiteral("Child 3"));

        // Closing the only one hides the tab bar.
        form.MdiArea()->activeSubWindow()->close();
        QCoreApplication::processEvents();
        QCOMPARE(form.TabBar()->count(), 0);
        QVERIFY(form.TabBar()->isHidden());
    }

    void aChildThatRefusesStaysWithItsTab() {
        TMainForm form(FData, false);
        form.show();
        auto* child = static_cast<TTestChildWindow*>(
            form.OpenChildWindow([] { return new TTestChildWindow; }, QStringLiteral("Query")));
        // The test child now refuses to close, so the close request fails and its tab must stay.
        child->AllowClose = false;
        form.MdiArea()->activeSubWindow()->close();
        QCoreApplication::processEvents();
        QCOMPARE(form.TabBar()->count(), 1);
        // Reset before the form goes out of scope, so the child no longer refuses to close.
        child->AllowClose = true;
    }

    void logoffClosesEveryChild() {
        TModalAnswers answers;
        answers.Handlers[QStringLiteral("LogonDlg")] = LogonToDatabase();
        TLogonDlg logon(FData);
        TMainForm form(FData, false);
        form.show();
        form.actLogonExecute();
        QVERIFY(FData.IsConnected());
        OpenChildren(form, 3);

        // With three children open, logoff must close them all, hide the tab bar, set the
        // logged-off caption and turn off the connection commands.
        form.actLogoffExecute();
        QCoreApplication::processEvents();
        QVERIFY(!FData.IsConnected());
        QVERIFY(form.ChildWindows().isEmpty());
        QVERIFY(form.MdiArea()->subWindowList().isEmpty());
        QVERIFY(form.TabBar()->isHidden());
        QCOMPARE(form.windowTitle(), QStringLiteral("Tavrio -- Not Logged On"));
        QVERIFY(Enabled(form, QStringLiteral("actLogon")));
        for (const QString& action : kConnectionActions) {
            QVERIFY2(!Enabled(form, action), qPrintable(action));
        }
    }

    void openQueryWithSqlHandsTheStatementOver() {
        TMainForm form(FData, false);
        form.show();
        const QString sql = QStringLiteral("select * from [Orders]");
        // The query factory set in initTestCase makes a TTestChildWindow, so the cast holds.
        auto* query = static_cast<TTestChildWindow*>(form.OpenQueryWithSql(sql));
        QVERIFY(query);
        // The tab is titled with the SQL text itself.
        QCOMPARE(TabTitles(form), QStringList{sql});
        // The statement is handed over first and then run, in that order.
        QCOMPARE(query->Calls,
                 (QStringList{QStringLiteral("SetSqlText ") + sql, QStringLiteral("RunSql")}));
        QVERIFY(query->isVisible());
    }

    void aWindowThatCannotBeMadeOpensNothing() {
        TCapturedMessages messages;
        TMainForm form(FData, false);
        // The factory is saved and put back right after the action, before the checks, so a failed
        // check cannot leave the throwing factory in place for later tests.
        const auto saved = ChildWindowClasses().ImportWindow;
        ChildWindowClasses().ImportWindow = [](TDataOperator&) -> TImportWindow* {
            throw TException("out of resources");
        };
        form.actImportExecute();
        ChildWindowClasses().ImportWindow = saved;
        // The failed creation leaves no tab behind.
        QCOMPARE(form.TabBar()->count(), 0);
        // The exception's own text is not shown; the user gets one fixed error message instead.
        QCOMPARE(messages.Errors,
                 std::vector<std::string>{"System Error: Form create error, please send mail to "
                                          "support@tavrio.example.org!"});
    }

    // The query window, the import form and the wizard's dialect are all made on the main
    // window's own data operator.
    void childrenWorkOnTheMainWindowsOperator() {
        // Captured because the import factory below throws, and the form reports the failure as a
        // message.
        TCapturedMessages messages;
        TMainForm form(FData, false);
        TChildWindowClasses& classes = ChildWindowClasses();
        // A copy of every factory, put back before the checks below.
        const TChildWindowClasses saved = classes;
        std::vector<std::pair<std::string, TDataOperator*>> given;
        // Each factory records which operator it was handed. The wizard records the operator
        // behind the dialect it receives.
        classes.QueryWindow = [&](TDataOperator& data) {
            given.emplace_back("query", &data);
            return new TTestChildWindow;
        };
        classes.ImportWindow = [&](TDataOperator& data) -> TImportWindow* {
            given.emplace_back("import", &data);
            throw TException("no import form here");
        };
        classes.Wizard = [&](QWidget*, TConfig& dialect) {
            given.emplace_back("wizard", &dialect.Operator());
        };
        form.actQueryExecute();
        form.actImportExecute();
        form.actWizardExecute();
        classes = saved;
        const std::vector<std::pair<std::string, TDataOperator*>> expected = {
            {"query", &FData}, {"import", &FData}, {"wizard", &FData}};
        // Three entries in the order the commands ran, each pointing at FData itself and not at a
        // copy.
        QVERIFY(given == expected);
    }

    void fileAndWindowMenus() {
        TMainForm form(FData, false);
        form.show();
        auto* file = Find<QMenu>(&form, "mnuFile");
        QStringList items;
        for (QAction* action : file->actions()) {
            items.append(action->text());
        }
        // The empty text is the separator before Exit.
        QCOMPARE(items, (QStringList{"Import Excel", "Sql Query", "Open Sql File", "Open Session",
                                     "Wizard", "Recent Files", "", "Exit"}));
        // The Options menu stays hidden unless the logon is to a server (see
        // aServerLogonBringsItsDialectAndOptions).
        QVERIFY(!Find<QMenu>(&form, "mnuOptions")->menuAction()->isVisible());
        QCOMPARE(form.findChild<QAction*>(QStringLiteral("mniAbout"))->text(),
                 QStringLiteral("About Tavrio"));

        // The Window menu's commands wait for a child; then its list names the windows.
        auto* window = Find<QMenu>(&form, "mnuWindow");
        // Emitting aboutToShow runs the menu's refresh without opening it on screen.
        emit window->aboutToShow();
        // With no child open, the window arrangement commands are disabled.
        QVERIFY(!form.findChild<QAction*>(QStringLiteral("mniCascade"))->isEnabled());
        OpenChildren(form, 2);
        emit window->aboutToShow();
        QVERIFY(form.findChild<QAction*>(QStringLiteral("mniCascade"))->isEnabled());
        // The window list comes last, numbered with an accelerator: the second child reads "&2
        // Child 2".
        QCOMPARE(window->actions().last()->text(), QStringLiteral("&2 Child 2"));

        // A child with a File menu of its own takes the place of the main window's.
        auto* child = static_cast<TTestChildWindow*>(form.OpenChildWindow(
            [] { return new TTestChildWindow(true); }, QStringLiteral("Import Excel")));
        child->show();
        QCoreApplication::processEvents();
        // The main File menu is hidden while the child's own File menu sits in the menu bar.
        QVERIFY(!file->menuAction()->isVisible());
        QVERIFY(form.menuBar()->actions().contains(child->FileMenu()->menuAction()));
        form.MdiArea()->activeSubWindow()->close();
        QCoreApplication::processEvents();
        // Once that child is closed, the main window's File menu comes back.
        QVERIFY(file->menuAction()->isVisible());
    }

    // Logged on to a database the user cannot write, the status bar says so beside what it shows;
    // logged off, or on to a writable one, it does not.
    void theStatusBarNotesAReadOnlyDatabase() {
        TModalAnswers answers;
        answers.Handlers[QStringLiteral("LogonDlg")] = LogonToDatabase();
        TLogonDlg logon(FData);
        TMainForm form(FData, false);
        form.show();
        auto* note = form.statusBar()->findChild<QLabel*>(QStringLiteral("lblReadOnly"));
        QVERIFY(note);
        QCOMPARE(note, form.ReadOnlyNote());
        // Before any logon the note is hidden.
        QVERIFY(!note->isVisible());
        {
            // Writes to the database file are denied only inside this block. The connection made
            // here stays read-only after the block ends, which the checks below rely on.
            const tavrio::testing::TDeniedWrites denied({ToUtf8(FDatabase)});
            form.actLogonExecute();
        }
        QVERIFY(FData.IsConnected());
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Read-only"));
        QCOMPARE(note->accessibleName(), QStringLiteral("Read-only database"));
        // The tooltip names the database file.
        QVERIFY(note->toolTip().contains(FDatabase));
        // A command's hint shows beside it.
        form.statusBar()->showMessage(QStringLiteral("Logoff"));
        QVERIFY(note->isVisible());

        form.actLogoffExecute();
        QVERIFY(!note->isVisible());
        // This logon is outside the denied block, so the database is writable and the note stays
        // hidden.
        form.actLogonExecute();
        QVERIFY(!FData.IsReadOnly());
        QVERIFY(!note->isVisible());
    }

    // Logged on to a server: the caption names the database and the server, the dialect is the
    // server's and the Options menu offers the load options, whose choice is stored. Back on a
    // file, the caption names the file and the menu is gone.
    void aServerLogonBringsItsDialectAndOptions() {
        const auto& server = UiPgServer();
        // Skips instead of failing when no test server could be started, and reports the server's
        // error.
        if (!server.Running()) {
            QSKIP(qPrintable(QStringLiteral("no test server: ") + ToQString(server.Error)));
        }
        TCapturedMessages messages;
        TModalAnswers answers;
        // Switches the logon dialog to a server and fills in the address, port, database and login
        // before pressing Connect.
        answers.Handlers[QStringLiteral("LogonDlg")] = [&server](QDialog& dialog) {
            auto& logon = static_cast<TLogonDlg&>(dialog);
            logon.SetKind(TLogonDlg::ServerDatabase);
            logon.edHost()->setText(QStringLiteral("127.0.0.1"));
            logon.edPort()->setText(ToQString(server.Port));
            logon.edDatabase()->setText(QStringLiteral("tavrio"));
            logon.edServerUser()->setText(QStringLiteral("tavrio_login"));
            logon.edServerPassword()->setText(ToQString(server.LoginPassword));
            logon.btConnectClick();
            return static_cast<int>(dialog.result());
        };
        TLogonDlg logon(FData);
        TMainForm form(FData, false);
        form.show();
        auto* options = Find<QMenu>(&form, "mnuOptions");
        QVERIFY(!options->menuAction()->isVisible());
        form.actLogonExecute();
        QVERIFY(messages.Messages.empty());
        QVERIFY(FData.IsServer());
        QCOMPARE(form.windowTitle(),
                 QStringLiteral("Tavrio - tavrio on 127.0.0.1:%1").arg(ToQString(server.Port)));
        // The login password must never appear in the caption.
        QVERIFY(!form.windowTitle().contains(ToQString(server.LoginPassword)));
        QVERIFY(form.Dialect().IsServer());
        QVERIFY(options->menuAction()->isVisible());

        auto* insert = form.findChild<QAction*>(QStringLiteral("mniInsertRowByRow"));
        auto* copy = form.findChild<QAction*>(QStringLiteral("mniCopyInBatches"));
        QCOMPARE(options->actions(), (QList<QAction*>{insert, copy}));
        QCOMPARE(insert->text(), QStringLiteral("Insert row by row"));
        QCOMPARE(copy->text(), QStringLiteral("Copy in batches"));
        // With no stored choice, Copy is checked.
        QVERIFY(copy->isChecked() && !insert->isChecked());  // nothing chosen yet: Copy
        insert->trigger();
        QVERIFY(insert->isChecked() && !copy->isChecked());
        // Triggering an option stores the choice, and the two options exclude each other.
        QCOMPARE(ChosenLoadOption(), TLoadOption::Insert);
        copy->trigger();
        QVERIFY(!insert->isChecked());
        QCOMPARE(ChosenLoadOption(), TLoadOption::Copy);
        // Set elsewhere, shown when the menu opens.
        SetChosenLoadOption(TLoadOption::Insert);
        emit options->aboutToShow();
        QVERIFY(insert->isChecked());

        form.actLogoffExecute();
        // The logon dialog object keeps its kind between logons, and LogonToDatabase sets only the
        // file name, so the kind is put back to file here.
        logon.SetKind(TLogonDlg::FileDatabase);
        answers.Handlers[QStringLiteral("LogonDlg")] = LogonToDatabase();
        form.actLogonExecute();
        QVERIFY(FData.IsConnected() && !FData.IsServer());
        QCOMPARE(form.windowTitle(), QStringLiteral("Tavrio - shop.mdb"));
        QVERIFY(!form.Dialect().IsServer());
        QVERIFY(!options->menuAction()->isVisible());
    }

    void anErrorInAHandlerIsLoggedAndNothingShown() {
        TCapturedMessages messages;
        TMainForm form(FData, false);
        // Turns on the logged-on commands without a logon, so actWizard is enabled. A disabled
        // QAction does nothing when triggered.
        form.SetLoggedOnActions();
        const auto saved = ChildWindowClasses().Wizard;
        ChildWindowClasses().Wizard = [](QWidget*, TConfig&) {
            throw TException("Cannot read \"orders.xls\": row 7");
        };
        form.show();
        // Triggered through the action so that the form's own handler catches the wizard's
        // exception.
        form.findChild<QAction*>(QStringLiteral("actWizard"))->trigger();
        ChildWindowClasses().Wizard = saved;
        // The exception neither closes nor hides the window.
        QVERIFY(form.isVisible());

        const QList<QByteArray> lines =
            ReadAll(FDir.filePath(QStringLiteral("exception.log"))).split('\n');
        QCOMPARE(lines.size(), 2);  // one line and the empty rest after its CR LF
        // One bracketed prefix, then the exception's text, ending in CR before the LF.
        QVERIFY(lines[0].startsWith('['));
        QVERIFY(lines[0].endsWith("] Cannot read \"orders.xls\": row 7\r"));
        // Nothing reaches the user: no message and no error.
        QVERIFY(messages.Messages.empty());
        QVERIFY(messages.Errors.empty());
    }

    // Workbooks and sessions from the command line, a drop or the recent files open as the user
    // would open them; anything else is refused with its name.
    void filesOpenInImportForms() {
        // Import forms become recording forms for this test; the factory is cleared at the end.
        ChildWindowClasses().ImportWindow = [](TDataOperator&) { return new TRecordingImportForm; };
        // Starts with an empty recent list, so the order checks below see only this test's files.
        QSettings().remove(QStringLiteral("RecentFiles"));
        const QString workbook = FDir.filePath(QStringLiteral("orders.xlsx"));
        // The upper-case extension still opens as a session (see the expected "Session" calls).
        const QString session = FDir.filePath(QStringLiteral("orders.XLF"));
        const QString text = FDir.filePath(QStringLiteral("notes.txt"));
        // Empty files are enough: they only have to exist, because the recording form never reads
        // them.
        for (const QString& file : {workbook, session, text}) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
        }
        TCapturedMessages messages;
        TModalAnswers answers;
        answers.Handlers[QStringLiteral("LogonDlg")] = LogonToDatabase();
        TLogonDlg logon(FData);

        // The command line's files open after the logon, in place of the start-a-task dialog.
        {
            TMainForm form(FData, true);
            // Queues files to open once the form is shown and logged on.
            form.OpenWhenShown({workbook, session});
            form.show();
            // The files open after the logon through the event loop, so the check waits for both
            // calls.
            QTRY_COMPARE(ImportCalls(form).size(), 2);
            QCOMPARE(ImportCalls(form), (QStringList{QStringLiteral("Workbook ") + workbook,
                                                     QStringLiteral("Session ") + session}));
            // Opening the queued files replaces the start-task dialog, so only the logon dialog
            // was shown.
            QCOMPARE(answers.Shown, QStringList{QStringLiteral("LogonDlg")});
            QCOMPARE(TabTitles(form), (QStringList{"Import Excel", "Import Excel"}));
        }
        // Latest first: the session opened after the workbook.
        QCOMPARE(RecentFiles(), (QStringList{session, workbook}));
        // Logs off by hand so the next form starts disconnected. cleanup runs only at the end of
        // the test.
        FData.Logoff();

        // Without a logon they wait for one.
        answers.Handlers.clear();
        {
            TMainForm form(FData, true);
            form.OpenWhenShown({workbook});
            form.show();
            QCoreApplication::processEvents();
            QVERIFY(ImportCalls(form).isEmpty());
            // A drop is refused while logged off, and the queued workbook is still waiting.
            QVERIFY(!DropFiles(form, {workbook}));
            answers.Handlers[QStringLiteral("LogonDlg")] = LogonToDatabase();
            form.actLogonExecute();
            // The queued workbook opens on this later logon.
            QCOMPARE(ImportCalls(form), QStringList{QStringLiteral("Workbook ") + workbook});

            // A drop of workbooks and sessions opens each; a drop with another file is refused
            // whole.
            QVERIFY(DropFiles(form, {session, workbook}));
            QCOMPARE(ImportCalls(form).size(), 3);
            // One file of another kind makes the whole drop fail, so the workbook in it does not
            // open either; the count stays 3.
            QVERIFY(!DropFiles(form, {workbook, text}));
            QCOMPARE(ImportCalls(form).size(), 3);

            // The recent files, latest first, open from the File menu.
            QMenu* recent = form.RecentMenu();
            QVERIFY(recent->menuAction()->isEnabled());
            emit recent->aboutToShow();
            // Two entries: the workbook, opened last, comes first. The text is the numbered file
            // name and the tooltip is the full path.
            QCOMPARE(recent->actions().size(), 2);
            QCOMPARE(recent->actions().at(0)->text(), QStringLiteral("&1 orders.xlsx"));
            QCOMPARE(recent->actions().at(1)->toolTip(), session);
            // Triggering the second entry opens the session: the fourth call.
            recent->actions().at(1)->trigger();
            QCOMPARE(ImportCalls(form).last(), QStringLiteral("Session ") + session);

            // Another kind of file, or one that is gone, opens nothing and says which it was.
            form.OpenFile(text);
            QFile::remove(session);
            form.OpenFile(session);
            // Neither the text file nor the deleted session opened anything. Each gave one error
            // naming its file, and the missing session left the recent list.
            QCOMPARE(ImportCalls(form).size(), 4);
            QCOMPARE(messages.Errors.size(), std::size_t{2});
            QVERIFY(QString::fromStdString(messages.Errors[0]).contains(text));
            QVERIFY(QString::fromStdString(messages.Errors[1]).contains(session));
            QCOMPARE(RecentFiles(), QStringList{workbook});
        }
        // Cleared and not restored, since initTestCase set no import factory.
        ChildWindowClasses().ImportWindow = nullptr;
    }

    // The recent files are paths only, at most eight, and a damaged list gives a shorter one.
    void recentFilesKeepEightPaths() {
        QSettings().remove(QStringLiteral("RecentFiles"));
        // book0 to book9, ten files, then book5 again. The repeat moves book5 to the top without a
        // second copy, book9 is next, and the list is cut to kMaxRecentFiles.
        for (int i = 0; i < 10; ++i) {
            RememberRecentFile(FDir.filePath(QStringLiteral("book%1.xls").arg(i)));
        }
        RememberRecentFile(FDir.filePath(QStringLiteral("book5.xls")));
        const QStringList files = RecentFiles();
        QCOMPARE(files.size(), kMaxRecentFiles);
        QCOMPARE(files.first(), FDir.filePath(QStringLiteral("book5.xls")));
        QCOMPARE(files.at(1), FDir.filePath(QStringLiteral("book9.xls")));
        QCOMPARE(files.count(FDir.filePath(QStringLiteral("book5.xls"))), 1);

        // A damaged list: a relative path, an empty entry, a path outside FDir and one full path
        // in FDir. Only the last one is kept.
        QSettings().setValue(
            QStringLiteral("RecentFiles/files"),
            QStringList{QStringLiteral("relative.xls"), QString(), QStringLiteral("/etc/passwd"),
                        FDir.filePath(QStringLiteral("a.xlf"))});
        QCOMPARE(RecentFiles(), QStringList{FDir.filePath(QStringLiteral("a.xlf"))});
        // A value that is not a list at all gives an empty list.
        QSettings().setValue(QStringLiteral("RecentFiles/files"), 42);
        QVERIFY(RecentFiles().isEmpty());
    }

    // The window opens inside the available screen whatever its size there, and where the user
    // left it the time before.
    void theWindowOpensInsideTheScreenWhereItWasLeft() {
        // No kept place, so the first form opens where the code places a new window.
        QSettings().remove(QStringLiteral("Windows"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        {
            TMainForm form(FData, false);
            // The failure message gives the form's position and size and the available area.
            QVERIFY2(area.contains(form.geometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                    .arg(form.x())
                                    .arg(form.y())
                                    .arg(form.width())
                                    .arg(form.height())
                                    .arg(area.width())
                                    .arg(area.height())));
            form.show();
            // Moved and resized; closing the form stores this place under "Windows".
            form.setGeometry(area.x() + 20, area.y() + 30, 400, 300);
            QCoreApplication::processEvents();
            form.close();
        }
        {
            TMainForm form(FData, false);
            // The next form takes the stored size and stays inside the screen.
            QCOMPARE(form.size(), QSize(400, 300));
            QVERIFY(area.contains(form.geometry()));
        }
        // A kept place that is off the screen now (another screen was unplugged) is brought in.
        QSettings().remove(QStringLiteral("Windows"));
        {
            TMainForm form(FData, false);
            form.show();
            // A 300 x 200 window placed 50 pixels from the bottom-right corner runs past both
            // edges of the screen.
            form.setGeometry(area.right() - 50, area.bottom() - 50, 300, 200);
            QCoreApplication::processEvents();
            form.close();
        }
        {
            TMainForm form(FData, false);
            form.show();
            QCoreApplication::processEvents();
            // On the next showing, the kept place is moved so the whole window is inside the
            // available area.
            QVERIFY(area.contains(form.geometry()));
        }
        // Removed so a later run does not start from this test's window place.
        QSettings().remove(QStringLiteral("Windows"));
    }
};

TAVRIO_UI_TEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
