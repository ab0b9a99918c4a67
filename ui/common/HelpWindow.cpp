/*
 * Builds a top-level help viewer: a tool bar of navigation actions above a splitter that holds the
 * topic list and a text browser reading pages from the help folder. The browser's history signals
 * enable Back and Forward. Its sourceChanged signal keeps the list's selection and the window
 * title in step with the page shown. Choosing a list entry loads its file through ShowTopic, and a
 * non-spontaneous hide saves the window's placement.
 */
#include "ui/common/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QPalette>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/common/WindowPlacement.h"

namespace tavrio {

namespace {

// A topic's list caption, passed through tr when shown, and its file relative to the help folder.
struct TTopic {
    const char* Title;
    const char* File;
};

// The list shows topics in the order of this table; a page with no entry here still loads but
// selects nothing.
constexpr TTopic kTopics[] = {
    {"Tavrio Help", "index.html"},
    {"Logging on to a database", "using/logon.html"},
    {"Logging on to a server", "using/server.html"},
    {"Load options", "using/load-options.html"},
    {"Importing a workbook", "using/import.html"},
    {"Creating a table", "using/create-table.html"},
    {"Sessions", "using/sessions.html"},
    {"The import wizard", "using/wizard.html"},
    {"The query window", "using/query.html"},
    {"Unattended runs", "using/command-line.html"},
    {"File formats", "using/file-formats.html"},
};

}  // namespace

THelpWindow::THelpWindow(const QString& helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      FFolder(helpFolder),
      FBrowser(new QTextBrowser(this)),
      FContents(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Escape closes the window from any of its children, since the shortcut belongs to the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    setWindowTitle(tr("Tavrio Help"));
    resize(760, 560);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbHelp"));
    toolBar->setAccessibleName(tr("Help tool bar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each action gets an object name for tests, a standard style icon, its caption as tool tip
    // and a key; an empty key sequence leaves it without a shortcut.
    auto addAction = [&](const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                         const QKeySequence& key) {
        QAction* action = toolBar->addAction(style()->standardIcon(icon), caption);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setToolTip(caption);
        return action;
    };
    QAction* back =
        addAction(QStringLiteral("actBack"), tr("Back"), QStyle::SP_ArrowBack, QKeySequence::Back);
    QAction* forward = addAction(QStringLiteral("actForward"), tr("Forward"),
                                 QStyle::SP_ArrowForward, QKeySequence::Forward);
    QAction* home = addAction(QStringLiteral("actHome"), tr("Home"), QStyle::SP_DirHomeIcon,
                              QKeySequence(Qt::ALT | Qt::Key_Home));
    QAction* contents = addAction(QStringLiteral("actContents"), tr("Contents"),
                                  QStyle::SP_FileDialogContentsView, QKeySequence());
    // Contents starts checked because the list starts visible.
    contents->setCheckable(true);
    contents->setChecked(true);
    // Disabled until the browser reports history to move through.
    back->setEnabled(false);
    forward->setEnabled(false);

    FContents->setObjectName(QStringLiteral("tvContents"));
    FContents->setAccessibleName(tr("Contents"));
    FContents->setHeaderHidden(true);
    // The topics are one flat level, so no branch decoration is drawn.
    FContents->setRootIsDecorated(false);
    // The topic shown stays marked while the reader is in the page beside.
    QPalette palette = FContents->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    FContents->setPalette(palette);
    for (const TTopic& topic : kTopics) {
        auto* item = new QTreeWidgetItem(FContents, {tr(topic.Title)});
        // The file is kept in the item's user role; the click handlers pass it to ShowTopic, and
        // sourceChanged compares the shown page against it.
        item->setData(0, Qt::UserRole, QString::fromLatin1(topic.File));
    }

    FBrowser->setObjectName(QStringLiteral("tbrTopic"));
    FBrowser->setAccessibleName(tr("Help topic"));
    // Lets the browser look up relative names in the help folder.
    FBrowser->setSearchPaths({FFolder});
    // Links to outside addresses open in the desktop's browser rather than in this viewer.
    FBrowser->setOpenExternalLinks(true);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(FContents);
    splitter->addWidget(FBrowser);
    // Stretch goes to the browser, so extra width when the window grows goes to the page and not
    // to the list.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 560});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);

    connect(back, &QAction::triggered, FBrowser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, FBrowser, &QTextBrowser::forward);
    // Home loads index.html, the same page ShowHtmlHelp opens for an empty topic.
    connect(home, &QAction::triggered, this, [this] { ShowTopic(QStringLiteral("index.html")); });
    // Connected to toggled, so the list follows the checked state whenever it changes.
    connect(contents, &QAction::toggled, FContents, &QWidget::setVisible);
    // The browser reports whether its history allows a step back or forward, and the matching
    // action is enabled or disabled to match.
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(FBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(FBrowser, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) {
        // The contents follow the page shown (from the signal's address: the browser's own is
        // not yet set when it shows its first page).
        const QString current = QDir(FFolder).relativeFilePath(source.toLocalFile());
        // Compares against every entry; a page that matches none leaves the selection where it
        // was.
        for (int i = 0; i < FContents->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = FContents->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toString() == current) {
                // Blocked, so moving the selection to follow the page emits no signals from the
                // tree.
                const QSignalBlocker blocker(FContents);
                FContents->setCurrentItem(item);
            }
        }
        // The title is the page's own title with a suffix, or the bare base title when the page
        // has none.
        setWindowTitle(FBrowser->documentTitle().isEmpty()
                           ? tr("Tavrio Help")
                           : FBrowser->documentTitle() + tr(" - Tavrio Help"));
    });
    // Activation covers the platform's way of opening an item, including Enter on the keyboard.
    connect(FContents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ShowTopic(item->data(0, Qt::UserRole).toString()); });
    // A single click opens the topic too, even on platforms where activation needs a double click.
    connect(FContents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ShowTopic(item->data(0, Qt::UserRole).toString()); });
}

void THelpWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only hides the program causes, such as close or hide, save the placement; spontaneous ones
    // from the window system do not.
    if (!event->spontaneous()) {
        SavePlacement(*this, QStringLiteral("HelpWindow"));
    }
}

void THelpWindow::ShowTopic(const QString& topic) {
    // The topic is joined to the help folder and loaded as a local file, which also records it in
    // the browser's history for Back.
    FBrowser->setSource(QUrl::fromLocalFile(QDir(FFolder).filePath(topic)));
}

QString THelpWindow::CurrentTopic() const {
    // The reverse of ShowTopic: the shown file relative to the help folder.
    return QDir(FFolder).relativeFilePath(FBrowser->source().toLocalFile());
}

}  // namespace tavrio
