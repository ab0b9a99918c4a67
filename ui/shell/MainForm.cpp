/*
 * The main window of the interactive program: menus and a tool bar of actions over an MDI area
 * whose child windows TWindowTabs mirrors in a tab bar. Logon and logoff switch which actions are
 * enabled, the caption and the dialect (TConfig) used by the wizard and the load-option menu.
 * Import and query windows are made from the registered child window classes by OpenChildWindow,
 * which hands each to TWindowTabs and watches its close through the event filter. Files named on
 * the command line or dropped on the window open once it is shown and logged on. While a child
 * with its own File menu is active, that menu stands in for the main one.
 */
#include "ui/shell/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "database/DataOperator.h"
#include "database/postgres/PgConnection.h"
#include "engine/Config.h"
#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guarded.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/HyperLink.h"
#include "ui/common/LoadOptionSetting.h"
#include "ui/common/QtText.h"
#include "ui/common/RecentFiles.h"
#include "ui/common/WindowPlacement.h"
#include "ui/database/DataOperatorUi.h"
#include "ui/shell/AboutBox.h"
#include "ui/shell/CommandLine.h"
#include "ui/shell/DeferredIcon.h"
#include "ui/shell/StartTaskDlg.h"
#include "ui/shell/WindowTabs.h"

namespace tavrio {

namespace {

// The caption after a logoff.
constexpr const char* kNotLoggedOnCaption = "Tavrio -- Not Logged On";

// The desktop theme's icon, else the program's own (in its resources), else the style's; looked
// up when first painted, so a window that is never shown reads no theme or image.
QIcon ThemeIcon(const char* name, const char* own, QStyle::StandardPixmap fallback) {
    // Every caller passes string literals, so the captured pointers stay valid until the icon is
    // first drawn.
    return DeferredIcon([name, own, fallback] {
        // Example: own "logon" looks for ":/tavrio/logon.svg" among the resources.
        const QString ownFile = QStringLiteral(":/tavrio/%1.svg").arg(QString::fromLatin1(own));
        const QIcon ownIcon =
            QFile::exists(ownFile) ? QIcon(ownFile) : QApplication::style()->standardIcon(fallback);
        // fromTheme returns ownIcon when the desktop theme has no icon of this name.
        return QIcon::fromTheme(QString::fromLatin1(name), ownIcon);
    });
}

// A window class as OpenChildWindow takes it, making the window on `data`; empty while the class
// is not registered.
template <typename T>
std::function<TChildWindow*()> ClassOf(const std::function<T*(TDataOperator&)>& make,
                                       TDataOperator& data) {
    // An empty function reaches OpenChildWindow, which reports it as an error instead of calling
    // it.
    if (!make) {
        return {};
    }
    // data is captured by reference; the callers here pass FData, the form's own data operator.
    return [make, &data] { return static_cast<TChildWindow*>(make(data)); };
}

}  // namespace

TMainForm::TMainForm(TDataOperator& dataOperator, bool runLogon, QWidget* parent)
    : QMainWindow(parent),
      FData(dataOperator),
      FMdi(new QMdiArea(this)),
      FTabs(new QTabBar(this)),
      FWindows(std::make_unique<TWindowTabs>(*FMdi, *FTabs)),
      FAbout(new TAboutBoxDialog(this)),
      FReadOnlyNote(new QLabel(tr("Read-only"), this)) {
    setObjectName(QStringLiteral("MainForm"));
    setAccessibleName(QString::fromLatin1(kApplicationTitle));
    // The destructor clears this registration only while it still points at this window.
    SetChildWindowHost(this);

    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabs->setObjectName(QStringLiteral("tcWindows"));
    FTabs->setAccessibleName(tr("Open windows"));
    FTabs->setDocumentMode(true);
    FTabs->setExpanding(false);
    FTabs->setElideMode(Qt::ElideRight);
    FTabs->setUsesScrollButtons(true);
    FTabs->hide();
    FMdi->setObjectName(QStringLiteral("MdiArea"));
    FMdi->setAccessibleName(tr("Windows"));
    FMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(FTabs);
    layout->addWidget(FMdi, 1);
    setCentralWidget(centre);
    // A chosen tab activates its sub-window; the reverse path runs through SubWindowActivated and
    // FollowActive.
    connect(FTabs, &QTabBar::currentChanged, this,
            [this](int index) { FWindows->ActivateTab(index); });
    connect(FMdi, &QMdiArea::subWindowActivated, this, &TMainForm::SubWindowActivated);

    // setupMenus adds the actions made here, and SetLoggedOffActions below needs the recent menu
    // made in setupMenus, so this order is required.
    setupActions();
    setupMenus();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setAccessibleName(tr("Status"));
    // Beside the commands' hints, which the status bar shows on its left.
    FReadOnlyNote->setObjectName(QStringLiteral("lblReadOnly"));
    FReadOnlyNote->setAccessibleName(tr("Read-only database"));
    statusBar()->addPermanentWidget(FReadOnlyNote);
    FReadOnlyNote->hide();

    // Where the user left it, else 870 x 640 centred; inside the screen whatever its scale.
    RestorePlacement(*this, QStringLiteral("MainForm"), QSize(870, 640));
    // A workbook or session dropped on the window opens as from the command line.
    setAcceptDrops(true);

    // a. The about window's texts.
    FActions.About->setText(tr("About Tavrio"));
    FAbout->ProductName = QString::fromLatin1(kApplicationTitle);
    FAbout->Copyright = tr("Copyright (C) the Tavrio developers, %1")
                            .arg(QDate::currentDate().year(), 4, 10, QLatin1Char('0'));
    FAbout->HyperType = QStringLiteral("Support:");
    FAbout->URL = QString::fromLatin1(kSupportAddress);

    // b. Log on before the window is first shown, unless a batch run follows.
    SetLoggedOffActions();
    // The logon dialog is modal, so it runs before the constructor returns and before the window
    // is shown.
    if (runLogon) {
        actLogonExecute();
    }
    // c. Unhandled errors reach the application object's handler (TApplication).
    // d., e.
    // A logon names its database in the caption and made the dialect already.
    if (!runLogon || !FData.IsConnected()) {
        setWindowTitle(QString::fromLatin1(kApplicationTitle));
    }
    // Without a successful logon the dialect is still made on the unconnected operator, so FConfig
    // is set from here on and the Options menu's visibility is decided.
    if (!FConfig) {
        MakeDialect();
    }
}

TMainForm::~TMainForm() {
    if (ChildWindowHost() == this) {
        SetChildWindowHost(nullptr);
    }
    // The MDI area and tab bar outlive this part of the object while QObject deletes them: their
    // signals must not reach a main window that is half gone.
    disconnect(FMdi, nullptr, this, nullptr);
    disconnect(FTabs, nullptr, this, nullptr);
}

// A hint that is empty leaves the tool tip as the caption without its mnemonic, e.g. "Open Sql
// File"; a null command leaves the connection to the caller.
QAction* TMainForm::MakeAction(const char* name, const QString& caption, const QString& hint,
                               const QKeySequence& key, void (TMainForm::*command)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    action->setStatusTip(hint);
    action->setShortcut(key);
    if (command) {
        connect(action, &QAction::triggered, this,
                Guarded([this, command] { (this->*command)(); }));
    }
    return action;
}

void TMainForm::setupActions() {
    FActions.Logon = MakeAction("actLogon", tr("Logon"), tr("Logon"),
                                QKeySequence(Qt::CTRL | Qt::Key_L), &TMainForm::actLogonExecute);
    FActions.Logon->setIcon(ThemeIcon("network-connect", "logon", QStyle::SP_DialogYesButton));
    FActions.Logoff = MakeAction("actLogoff", tr("Logoff"), tr("Logoff"), QKeySequence(),
                                 &TMainForm::actLogoffExecute);
    FActions.Logoff->setIcon(ThemeIcon("network-disconnect", "logoff", QStyle::SP_DialogNoButton));
    FActions.Import = MakeAction("actImport", tr("Import Excel"), tr("Import Excel"),
                                 QKeySequence(Qt::CTRL | Qt::Key_I), &TMainForm::actImportExecute);
    FActions.Import->setIcon(
        ThemeIcon("document-import", "import", QStyle::SP_FileDialogDetailedView));
    FActions.Query = MakeAction("actQuery", tr("Sql Query"), tr("Sql Query"),
                                QKeySequence(Qt::CTRL | Qt::Key_E), &TMainForm::actQueryExecute);
    FActions.Query->setIcon(ThemeIcon("system-search", "query", QStyle::SP_FileDialogContentsView));
    FActions.OpenXlsLoad =
        MakeAction("actOpenXlsLoad", tr("Open Session"), tr("Open Saved Session"),
                   QKeySequence(Qt::CTRL | Qt::Key_O), &TMainForm::actOpenXlsLoadExecute);
    FActions.OpenXlsLoad->setIcon(ThemeIcon("document-open", "open", QStyle::SP_DialogOpenButton));
    FActions.OpenSql =
        MakeAction("actOpenSql", tr("Open Sql File"), QString(),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &TMainForm::actOpenSqlExecute);
    FActions.Wizard =
        MakeAction("actWizard", tr("Wizard"), tr("Import Excel Wizard"),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), &TMainForm::actWizardExecute);
    FActions.Exit = MakeAction("actExit", tr("Exit"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Q),
                               &TMainForm::actExitExecute);
    FActions.Exit->setMenuRole(QAction::QuitRole);

    FActions.Content = MakeAction("mniContent", tr("Content"), tr("Help topics"),
                                  QKeySequence::HelpContents, nullptr);
    // The topic is looked up when the command runs, so it follows whichever child is active then.
    connect(FActions.Content, &QAction::triggered, this, Guarded([this] {
                // The active window's own topic; the contents when none is active.
                const TChildWindow* child = ActiveChild();
                ShowHtmlHelp(this, HelpPath(child != nullptr ? child->HelpTopic()
                                                             : QStringLiteral("/index.html")));
            }));
    FActions.Homepage = MakeAction("mniHomepage", tr("Homepage"), tr("The program's web page"),
                                   QKeySequence(), nullptr);
    connect(FActions.Homepage, &QAction::triggered, this,
            [] { THyperLink::OpenLink(QString::fromLatin1(kHomepageUrl)); });
    FActions.SupportEmail =
        MakeAction("mniSupportEmail", tr("Support Email"), tr("Write to the program's support"),
                   QKeySequence(), nullptr);
    connect(FActions.SupportEmail, &QAction::triggered, this, [] {
        THyperLink::OpenLink(QStringLiteral("mailto:") + QString::fromLatin1(kSupportAddress));
    });
    FActions.About =
        MakeAction("mniAbout", tr("About"), tr("The program's version"), QKeySequence(), nullptr);
    connect(FActions.About, &QAction::triggered, this, [this] { FAbout->Execute(this); });

    // The Options menu's load options: exclusive, stored in the user's settings at once.
    auto* loadOptions = new QActionGroup(this);
    loadOptions->setExclusive(true);
    FActions.InsertRowByRow =
        MakeAction("mniInsertRowByRow", tr("Insert row by row"),
                   tr("Imports into a server write each row with its own statement"),
                   QKeySequence(), nullptr);
    FActions.CopyInBatches =
        MakeAction("mniCopyInBatches", tr("Copy in batches"),
                   tr("Imports into a server copy their rows in batches"), QKeySequence(), nullptr);
    // option = option makes a copy, because a structured binding cannot be captured directly
    // before C++20.
    for (const auto& [action, option] :
         {std::pair{FActions.InsertRowByRow, TLoadOption::Insert},
          std::pair{FActions.CopyInBatches, TLoadOption::Copy}}) {
        action->setCheckable(true);
        loadOptions->addAction(action);
        connect(action, &QAction::triggered, this,
                Guarded([option = option] { SetChosenLoadOption(option); }));
    }

    // The Window menu's MDI commands.
    const struct {
        const char* Name;
        QString Caption;
        std::function<void()> Command;
    } windowCommands[] = {
        {"mniArrange", tr("&Arrange"), [this] { FWindows->ArrangeIcons(); }},
        {"mniCascade", tr("&Cascade"), [this] { FMdi->cascadeSubWindows(); }},
        {"mniClose", tr("C&lose"), [this] { FMdi->closeActiveSubWindow(); }},
        {"mniMinimizeAll", tr("&Minimize All"),
         [this] {
             for (QMdiSubWindow* window : FMdi->subWindowList()) {
                 window->showMinimized();
             }
         }},
        {"mniTileHorizontally", tr("Tile &Horizontally"),
         [this] { FWindows->Tile(Qt::Horizontal); }},
        {"mniTileVertically", tr("&Tile Vertically"), [this] { FWindows->Tile(Qt::Vertical); }},
    };
    // Each window command starts disabled; UpdateWindowMenu enables them whenever at least one
    // sub-window exists.
    for (const auto& item : windowCommands) {
        QAction* action = MakeAction(item.Name, item.Caption, QString(), QKeySequence(), nullptr);
        connect(action, &QAction::triggered, this, Guarded(item.Command));
        action->setEnabled(false);
        FWindowCommands.append(action);
    }
}

void TMainForm::setupMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    FFileMenu = bar->addMenu(tr("&File"));
    FFileMenu->setObjectName(QStringLiteral("mnuFile"));
    for (QAction* action : {FActions.Import, FActions.Query, FActions.OpenSql, FActions.OpenXlsLoad,
                            FActions.Wizard}) {
        FFileMenu->addAction(action);
    }
    // Its items are rebuilt from the stored list each time it opens.
    FRecentMenu = FFileMenu->addMenu(tr("Recent Files"));
    FRecentMenu->setObjectName(QStringLiteral("mnuRecent"));
    FRecentMenu->setAccessibleName(tr("Recent Files"));
    FRecentMenu->menuAction()->setObjectName(QStringLiteral("mniRecent"));
    connect(FRecentMenu, &QMenu::aboutToShow, this, Guarded([this] { UpdateRecentMenu(); }));
    FFileMenu->addSeparator();
    FFileMenu->addAction(FActions.Exit);

    QMenu* session = bar->addMenu(tr("&Session"));
    session->setObjectName(QStringLiteral("mnuSession"));
    session->addAction(FActions.Logon);
    session->addAction(FActions.Logoff);

    FOptionsMenu = bar->addMenu(tr("&Options"));
    FOptionsMenu->setObjectName(QStringLiteral("mnuOptions"));
    FOptionsMenu->addAction(FActions.InsertRowByRow);
    FOptionsMenu->addAction(FActions.CopyInBatches);
    // Another window may have changed the setting meanwhile.
    connect(FOptionsMenu, &QMenu::aboutToShow, this, Guarded([this] { ShowLoadOption(); }));

    FWindowMenu = bar->addMenu(tr("&Window"));
    FWindowMenu->setObjectName(QStringLiteral("mnuWindow"));
    // Called once now, so the menu holds its commands before it is first opened.
    connect(FWindowMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateWindowMenu);
    UpdateWindowMenu();

    QMenu* help = bar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(FActions.Content);
    help->addSeparator();
    help->addAction(FActions.Homepage);
    help->addAction(FActions.SupportEmail);
    help->addSeparator();
    help->addAction(FActions.About);

    // Accessible names drop the mnemonic: "&File" becomes "File".
    for (QMenu* menu : {FFileMenu, session, FOptionsMenu, FWindowMenu, help}) {
        menu->setAccessibleName(menu->title().remove(QLatin1Char('&')));
    }

    FToolBar = addToolBar(tr("Tool bar"));
    FToolBar->setObjectName(QStringLiteral("tlbMain"));
    FToolBar->setAccessibleName(tr("Tool bar"));
    FToolBar->setMovable(false);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QAction* action : {FActions.Logon, FActions.Logoff, FActions.Import, FActions.Query}) {
        FToolBar->addAction(action);
    }
}

// Rebuilds the menu each time it opens: the MDI commands, enabled only when windows exist, then
// one checkable item per window in the order TWindowTabs gives, the active one checked.
void TMainForm::UpdateWindowMenu() {
    FWindowMenu->clear();
    const QList<QMdiSubWindow*> windows = FMdi->subWindowList();
    for (QAction* command : FWindowCommands) {
        command->setEnabled(!windows.isEmpty());
        FWindowMenu->addAction(command);
    }
    if (windows.isEmpty()) {
        return;
    }
    FWindowMenu->addSeparator();
    int number = 1;
    for (QMdiSubWindow* window : FWindows->SubWindows()) {
        // Only items 1 to 9 get a mnemonic: the tenth window reads as its bare title.
        const QString prefix = number < 10 ? QStringLiteral("&%1 ").arg(number) : QString();
        QAction* item = FWindowMenu->addAction(prefix + window->widget()->windowTitle());
        item->setObjectName(QStringLiteral("mniWindow%1").arg(number));
        item->setCheckable(true);
        item->setChecked(window == FMdi->activeSubWindow());
        // window is captured by pointer; the menu is rebuilt on each opening, so an item only
        // lives as long as the list it was made from.
        connect(item, &QAction::triggered, this, [this, window] {
            window->showMaximized();
            FMdi->setActiveSubWindow(window);
        });
        ++number;
    }
}

// Lists the stored recent files with their file names as text and the full path as tip; choosing
// one goes through OpenFile, which checks the kind, existence and logon again. With no files a
// single disabled "(none)" item stands in.
void TMainForm::UpdateRecentMenu() {
    FRecentMenu->clear();
    const QStringList files = RecentFiles();
    int number = 1;
    for (const QString& file : files) {
        const QString prefix = number < 10 ? QStringLiteral("&%1 ").arg(number) : QString();
        QAction* item = FRecentMenu->addAction(prefix + QFileInfo(file).fileName());
        item->setObjectName(QStringLiteral("mniRecent%1").arg(number));
        item->setToolTip(file);
        item->setStatusTip(file);
        connect(item, &QAction::triggered, this, Guarded([this, file] { OpenFile(file); }));
        ++number;
    }
    if (files.isEmpty()) {
        QAction* none = FRecentMenu->addAction(tr("(none)"));
        none->setObjectName(QStringLiteral("mniRecentNone"));
        none->setEnabled(false);
    }
}

// Replaces the dialect with one made on the current connection; the shared pointer lets a running
// wizard keep the old one. The Options menu shows only when this dialect has load options.
void TMainForm::MakeDialect() {
    FConfig = std::make_shared<TConfig>(FData);
    FOptionsMenu->menuAction()->setVisible(FConfig->HasLoadOptions);
    ShowLoadOption();
}

// Reads the stored choice each time, so the checks follow a change made by another window.
void TMainForm::ShowLoadOption() {
    const TLoadOption option = ChosenLoadOption();
    FActions.InsertRowByRow->setChecked(option == TLoadOption::Insert);
    FActions.CopyInBatches->setChecked(option == TLoadOption::Copy);
}

// For a server the caption ends in " - <database> on <host>:<port>"; for a file database, in the
// file name without its folder; when that text is empty, the title stands alone.
QString TMainForm::LoggedOnCaption() const {
    QString database;
    if (FData.IsServer()) {
        TPgConnection& server = FData.Server();
        database = tr("%1 on %2:%3")
                       .arg(ToQString(server.Database()), ToQString(server.Host()),
                            ToQString(server.Port()));
    } else {
        database = QFileInfo(ToQString(FData.Connection().FileName())).fileName();
    }
    const QString title = QString::fromLatin1(kApplicationTitle);
    return database.isEmpty() ? title : title + QStringLiteral(" - ") + database;
}

// Logon is disabled and the file and query commands enabled; the read-only note shows, with the
// database file in its tip, only when the database is read-only.
void TMainForm::SetLoggedOnActions() {
    FActions.Logon->setEnabled(false);
    FReadOnlyNote->setVisible(FData.IsReadOnly());
    FReadOnlyNote->setToolTip(FData.IsReadOnly()
                                  ? tr("The database %1 is open read-only: its rows can be read, "
                                       "but nothing can be written to it.")
                                        .arg(ToQString(FData.Connection().FileName()))
                                  : QString());
    for (QAction* action : {FActions.Logoff, FActions.Import, FActions.Query, FActions.OpenXlsLoad,
                            FActions.OpenSql, FActions.Wizard, FRecentMenu->menuAction()}) {
        action->setEnabled(true);
    }
}

// The exact inverse of SetLoggedOnActions, over the same list of actions; the constructor calls it
// so that before a logon only Logon and the other commands outside that list can be used.
void TMainForm::SetLoggedOffActions() {
    FActions.Logon->setEnabled(true);
    FReadOnlyNote->hide();
    for (QAction* action : {FActions.Logoff, FActions.Import, FActions.Query, FActions.OpenXlsLoad,
                            FActions.OpenSql, FActions.Wizard, FRecentMenu->menuAction()}) {
        action->setEnabled(false);
    }
}

QList<QAction*> TMainForm::SharedFileActions() const {
    return {FActions.Query, FActions.OpenSql, FActions.OpenXlsLoad};
}

// A missing class, a null window and any std::exception from make all end in the same error box
// and a null result. A window that has no title takes tabCaption. The sub-window gets this form as
// its event filter so that its close passes through eventFilter, and it opens maximized.
TChildWindow* TMainForm::OpenChildWindow(const std::function<TChildWindow*()>& make,
                                         const QString& tabCaption) {
    TChildWindow* child = nullptr;
    try {
        if (!make) {
            throw std::runtime_error("no such window class");
        }
        child = make();
        if (!child) {
            throw std::runtime_error("the window could not be made");
        }
    } catch (const std::exception&) {
        MessageBoxService().ShowError(
            "System Error",
            std::string("Form create error, please send mail to ") + kSupportAddress + "!");
        return nullptr;
    }
    if (child->windowTitle().isEmpty()) {
        child->setWindowTitle(tabCaption);
    }
    QMdiSubWindow* window = FWindows->Add(*child, tabCaption);
    window->installEventFilter(this);
    window->showMaximized();
    return child;
}

// The SQL text itself serves as the tab caption; the window is shown before the text is set and
// run.
TQueryWindow* TMainForm::OpenQueryWithSql(const QString& sql) {
    auto* query = static_cast<TQueryWindow*>(
        OpenChildWindow(ClassOf(ChildWindowClasses().QueryWindow, FData), sql));
    if (!query) {
        return nullptr;
    }
    query->show();
    query->SetSqlText(sql);
    query->RunSql();
    return query;
}

QList<TChildWindow*> TMainForm::ChildWindows() const {
    return FWindows->Children();
}

TChildWindow* TMainForm::ActiveChild() const {
    return FWindows->Active();
}

// Keeps the tabs on the active window and merges the active child's File menu into the menu bar.
// With no active window, or a child without a File menu, wanted is null: any merged menu is
// removed and the main File menu shows again.
void TMainForm::SubWindowActivated(QMdiSubWindow* window) {
    FWindows->FollowActive(window);
    // The active child's File menu takes the place of the main window's.
    auto* child = window ? qobject_cast<TChildWindow*>(window->widget()) : nullptr;
    QMenu* childMenu = child ? child->FileMenu() : nullptr;
    QAction* wanted = childMenu ? childMenu->menuAction() : nullptr;
    // The same menu is already merged: nothing to change.
    if (wanted == FMergedFileMenu) {
        return;
    }
    if (FMergedFileMenu) {
        menuBar()->removeAction(FMergedFileMenu);
        FMergedFileMenu = nullptr;
    }
    if (wanted) {
        // Inserted just before the hidden main File menu, so it takes its place in the bar.
        menuBar()->insertAction(FFileMenu->menuAction(), wanted);
        FMergedFileMenu = wanted;
    }
    FFileMenu->menuAction()->setVisible(!wanted);
}

// A Close on a watched sub-window whose child refuses CanClose is ignored and consumed, so the
// window stays. Otherwise the bookkeeping runs before the close goes on.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(watched)) {
            auto* child = qobject_cast<TChildWindow*>(window->widget());
            if (child && !child->CanClose()) {
                event->ignore();
                return true;
            }
            ChildClosed(window);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Takes the filter off first, then removes the merged File menu only if it belongs to the closing
// child, showing the main one again, and last drops the window from TWindowTabs.
void TMainForm::ChildClosed(QMdiSubWindow* window) {
    window->removeEventFilter(this);
    if (FMergedFileMenu) {
        auto* child = qobject_cast<TChildWindow*>(window->widget());
        if (child && child->FileMenu() && child->FileMenu()->menuAction() == FMergedFileMenu) {
            menuBar()->removeAction(FMergedFileMenu);
            FMergedFileMenu = nullptr;
            FFileMenu->menuAction()->setVisible(true);
        }
    }
    FWindows->Remove(window);
}

// Runs its work only on the first show. Once logged on, the command-line files open or, with none,
// the start dialog.
void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FStartShown) {
        return;
    }
    FStartShown = true;
    // Where it opens is known now, frame included: inside the screen, whatever was kept.
    FitIntoScreen(*this);
    if (FData.IsConnected()) {
        // After the window is on screen, so the dialog opens over it. Files named on the
        // command line are the task: they open instead.
        if (!FPendingFiles.isEmpty()) {
            // A zero-time single shot runs after the event loop has finished showing the window.
            QTimer::singleShot(0, this, Guarded([this] { OpenPendingFiles(); }));
        } else {
            QTimer::singleShot(0, this, &TMainForm::ShowStartTask);
        }
    }
}

// Replaces any earlier list. The files open at the first show when logged on, or after a later
// logon that follows it.
void TMainForm::OpenWhenShown(const QStringList& files) {
    FPendingFiles = files;
}

void TMainForm::OpenPendingFiles() {
    // The list is emptied before opening, so each file opens once even if a logon in between calls
    // this again.
    const QStringList files = std::exchange(FPendingFiles, {});
    for (const QString& file : files) {
        OpenFile(file);
    }
}

// Checks in order: a workbook or session by name, an existing file, then a logon; each failure
// shows its own message and stops. A missing file is also dropped from the recent list. Example: a
// missing "a.txt" gets only the first message.
void TMainForm::OpenFile(const QString& fileName) {
    const QFileInfo info(fileName);
    const bool workbook = IsWorkbookFile(fileName);
    if (!workbook && !IsSessionFile(fileName)) {
        MessageBoxService().ShowError(
            kApplicationTitle,
            ToUtf8(tr("%1 is neither a workbook (.xls, .xlsx) nor a session file (.xlf): it "
                      "was not opened.")
                       .arg(fileName)));
        return;
    }
    if (!info.isFile()) {
        ForgetRecentFile(fileName);
        MessageBoxService().ShowError(
            kApplicationTitle,
            ToUtf8(tr("%1 was not opened: there is no such file.").arg(info.absoluteFilePath())));
        return;
    }
    if (!FData.IsConnected()) {
        MessageBoxService().ShowError(
            kApplicationTitle,
            ToUtf8(
                tr("%1 was not opened: log on to a database first.").arg(info.absoluteFilePath())));
        return;
    }
    TImportWindow* form = NewImportForm();
    if (!form) {
        return;
    }
    // A workbook goes into the new import form by TakeWorkbook, a session by LoadSession; the
    // absolute path is then remembered among the recent files.
    if (workbook) {
        form->TakeWorkbook(info.absoluteFilePath());
    } else {
        form->LoadSession(info.absoluteFilePath());
    }
    form->show();
    RememberRecentFile(info.absoluteFilePath());
}

namespace {

// The local files of a drag, when every one of them is a workbook or a session file.
QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        const QString file = url.toLocalFile();
        if (file.isEmpty() || !(IsWorkbookFile(file) || IsSessionFile(file))) {
            return {};
        }
        files.append(file);
    }
    return files;
}

}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Only a logged-on window accepts the drag; OpenFile checks the logon again at the drop.
    if (FData.IsConnected() && !DroppedFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    for (const QString& file : files) {
        OpenFile(file);
    }
}

// The three choices run the wizard, a new import and an opened session, in the order the dialog
// takes them.
void TMainForm::ShowStartTask() {
    TStartTaskDlg dialog({[this] { actWizardExecute(); }, [this] { actImportExecute(); },
                          [this] { actOpenXlsLoadExecute(); }},
                         this);
    ExecModal(dialog);
}

// Closing the sub-windows goes through eventFilter; if any child refuses, windows remain, the main
// close is ignored and the placement is not saved.
void TMainForm::closeEvent(QCloseEvent* event) {
    FMdi->closeAllSubWindows();
    if (!FMdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    SavePlacement(*this, QStringLiteral("MainForm"));
    QMainWindow::closeEvent(event);
}

// On a successful logon the actions, the dialect and the caption follow the new connection.
void TMainForm::actLogonExecute() {
    if (LogonWithDialog(FData)) {
        SetLoggedOnActions();
        MakeDialect();
        setWindowTitle(LoggedOnCaption());
        // Files of the command line wait for a logon the user made after cancelling the first.
        if (FStartShown && !FPendingFiles.isEmpty()) {
            OpenPendingFiles();
        }
    }
}

// After a logoff, the sub-windows are closed from the last to the first; each close still passes
// through eventFilter, so a child that refuses stays open.
void TMainForm::actLogoffExecute() {
    if (!FData.Logoff()) {
        return;
    }
    SetLoggedOffActions();
    setWindowTitle(QString::fromLatin1(kNotLoggedOnCaption));
    const QList<QMdiSubWindow*> windows = FWindows->SubWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        (*it)->close();
    }
}

// Fills the new form's schema list with the connection's schemas and default, then its table list;
// a null result means the error has been shown.
TImportWindow* TMainForm::NewImportForm() {
    auto* form = static_cast<TImportWindow*>(
        OpenChildWindow(ClassOf(ChildWindowClasses().ImportWindow, FData), tr("Import Excel")));
    if (!form) {
        return nullptr;
    }
    form->FillSchemaList(FData.GetSchemaList(), FData.GetDefaultSchema());
    form->LoadTableList();
    return form;
}

void TMainForm::actImportExecute() {
    if (TImportWindow* form = NewImportForm()) {
        form->show();
    }
}

void TMainForm::actQueryExecute() {
    TChildWindow* query =
        OpenChildWindow(ClassOf(ChildWindowClasses().QueryWindow, FData), tr("Query"));
    if (query) {
        query->show();
    }
}

// An empty result, which the callers take as a cancel, opens nothing.
std::optional<QString> TMainForm::AskOpenFile(const QString& caption, const QString& extension,
                                              const QString& filter) {
    TFileDialogRequest request;
    request.Caption = caption;
    request.DefaultExtension = extension;
    request.Filter = filter;
    return AskFileName(this, request);
}

void TMainForm::actOpenXlsLoadExecute() {
    const auto file = AskOpenFile(tr("Open Session"), QStringLiteral("xlf"),
                                  QStringLiteral("Excel Import Session (*.xlf)|*.xlf"));
    if (!file) {
        return;
    }
    // An import form as Import opens it (schema and table lists filled), the session laid over it
    // by the form's own LoadSession.
    if (TImportWindow* form = NewImportForm()) {
        form->LoadSession(*file);
        form->show();
    }
}

void TMainForm::actOpenSqlExecute() {
    const auto file = AskOpenFile(tr("Open Sql File"), QStringLiteral("sql"),
                                  QStringLiteral("Sql File (*.sql)|*.sql"));
    if (!file) {
        return;
    }
    auto* query = static_cast<TQueryWindow*>(
        OpenChildWindow(ClassOf(ChildWindowClasses().QueryWindow, FData), tr("Query")));
    if (query) {
        query->LoadSqlFile(*file);
        query->show();
    }
}

// The wizard is given a copy of the shared pointer, never null since the constructor makes the
// dialect. The main window comes to the front afterwards, also when no wizard class is registered.
void TMainForm::actWizardExecute() {
    if (ChildWindowClasses().Wizard) {
        // A logon while the wizard runs makes a new dialect; the wizard keeps its own.
        const std::shared_ptr<TConfig> dialect = FConfig;
        ChildWindowClasses().Wizard(this, *dialect);
    }
    raise();
    activateWindow();
}

// Each child's Terminate runs before the event loop is asked to quit.
void TMainForm::actExitExecute() {
    for (TChildWindow* child : ChildWindows()) {
        child->Terminate();
    }
    QCoreApplication::quit();
}

}  // namespace tavrio
