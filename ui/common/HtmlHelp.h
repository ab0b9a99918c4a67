#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

namespace tavrio {

// Shows a help topic. `path` is the program's folder, the help file's name, "::" and the topic
// ("/work/bin/HELP.CHM::/using/logon.html"); only the topic after "::" is used: the page of that
// name in the help folder, shown in the program's help window. Command 0 shows the topic; other
// commands are accepted and do nothing. Returns 1 when the topic was shown, else 0.
//
// The help folder is looked for on the first call: "help" in the program's folder, then the
// system data folder (share/tavrio/help). When it is in neither, raises TException "HHCtrl.OCX
// not installed!" CR " HTMLHELP cannot displayed!"; when the folder has no index.html, "Function
// HTMLHELP cannot loaded!". After either error the next call looks again; once found, the folder
// is kept for the rest of the run.
int ShowHtmlHelp(QWidget* owner, const QString& path, std::uint32_t command = 0,
                 std::uintptr_t data = 0);

// The folders searched for help, in order (tests replace them; an empty list restores the
// program's own).
QStringList HelpSearchFolders();
void SetHelpSearchFolders(QStringList folders);
// How many times the help folder was found and the help window made, since the start.
int HelpLoadCount();
// "<program folder>/HELP.CHM::/" + topic, the path callers hand to ShowHtmlHelp.
QString HelpPath(const QString& topic);
// F1 in the window (and the widgets inside it) shows the topic ("/using/wizard.html").
void AddHelpKey(QWidget& window, const QString& topic);

}  // namespace tavrio
