/*
 * Finds the help folder on first use and shows its pages in a single shared help window.
 * ShowHtmlHelp loads the folder if none is known yet, takes the topic after "::" in the path
 * HelpPath builds, and opens or reuses the window. SetHelpSearchFolders resets the search and
 * deletes the window, so the next call searches again. AddHelpKey binds a window's help key to its
 * topic.
 */
#include "ui/common/HtmlHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>

#include "platform/Exception.h"
#include "ui/common/Guarded.h"
#include "ui/common/HelpWindow.h"
#include "ui/common/WindowPlacement.h"

namespace tavrio {

namespace {

struct THelpState {
    QStringList Folders;  // replaced by tests
    QString Folder;       // the help folder once found ("loaded")
    QPointer<THelpWindow> Window;
    // Counts successful loads only, so tests can tell whether a call searched again.
    int LoadCount = 0;
};

THelpState& State() {
    static THelpState state;
    return state;
}

void Load() {
    THelpState& state = State();
    QString found;
    // The first existing folder in search order wins, even when it lacks an index and a later one
    // has it.
    for (const QString& folder : HelpSearchFolders()) {
        if (QFileInfo(folder).isDir()) {
            found = folder;
            break;
        }
    }
    // Both failures raise before any state changes, so the folder stays unknown and the next call
    // searches again; under Guarded the message is logged and nothing is shown.
    if (found.isEmpty()) {
        throw TException("HHCtrl.OCX not installed!\r HTMLHELP cannot displayed!");
    }
    if (!QFileInfo(QDir(found).filePath(QStringLiteral("index.html"))).isFile()) {
        throw TException("Function HTMLHELP cannot loaded!");
    }
    state.Folder = found;
    ++state.LoadCount;
}

}  // namespace

QStringList HelpSearchFolders() {
    // A list set through SetHelpSearchFolders replaces the defaults: beside the program, the
    // shared data folder relative to it, and the folder fixed at build time.
    if (!State().Folders.isEmpty()) {
        return State().Folders;
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    return {QDir(programDir).filePath(QStringLiteral("help")),
            QDir(programDir).filePath(QStringLiteral("../share/tavrio/help")),
            QStringLiteral(TAVRIO_DATA_DIR "/help")};
}

void SetHelpSearchFolders(QStringList folders) {
    State().Folders = std::move(folders);
    // A new search: nothing counts as loaded.
    State().Folder.clear();
    // Deleting through the QPointer also empties it, so the next call builds a window on the new
    // folder.
    delete State().Window;
}

int HelpLoadCount() {
    return State().LoadCount;
}

QString HelpPath(const QString& topic) {
    // One leading slash is dropped from the topic; ShowHtmlHelp later reads only the part after
    // "::".
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("HELP.CHM::/")) +
           (topic.startsWith(QLatin1Char('/')) ? topic.mid(1) : topic);
}

int ShowHtmlHelp(QWidget* owner, const QString& path, std::uint32_t command, std::uintptr_t) {
    static_cast<void>(owner);
    THelpState& state = State();
    // The load comes before the command check, so any command raises when no help folder is found.
    if (state.Folder.isEmpty()) {
        Load();
    }
    if (command != 0) {
        return 0;
    }
    // A path without "::", or with nothing after it, opens index.html; all leading slashes are
    // stripped.
    const qsizetype separator = path.indexOf(QStringLiteral("::"));
    QString topic = separator < 0 ? QString() : path.mid(separator + 2);
    while (topic.startsWith(QLatin1Char('/'))) {
        topic.remove(0, 1);
    }
    if (topic.isEmpty()) {
        topic = QStringLiteral("index.html");
    }
    if (!state.Window) {
        state.Window = new THelpWindow(state.Folder);
        // Closing only hides the window, so the QPointer stays set and later requests reuse the
        // window and its history.
        state.Window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Its own size, the user's from an earlier run or a readable one; never a share of the
        // (perhaps small) window that asked for it.
        RestorePlacement(*state.Window, QStringLiteral("HelpWindow"), QSize(760, 560));
    }
    state.Window->ShowTopic(topic);
    // Shown, raised and activated so that a window already open behind others comes to the front.
    state.Window->show();
    state.Window->raise();
    state.Window->activateWindow();
    return 1;
}

void AddHelpKey(QWidget& window, const QString& topic) {
    auto* key = new QShortcut(QKeySequence::HelpContents, &window);
    // Fires only while this window is active, so each window opens its own topic; Guarded keeps a
    // failed load out of Qt.
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, &window,
                     Guarded([&window, topic] { ShowHtmlHelp(&window, HelpPath(topic)); }));
}

}  // namespace tavrio
