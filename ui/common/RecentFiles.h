#pragma once

#include <QString>
#include <QStringList>

namespace tavrio {

// At most this many are kept, the latest first.
inline constexpr int kMaxRecentFiles = 8;

// Whether the program opens this file from the command line, a drop or the recent files: a
// workbook (.xls, .xlsx) or a session file (.xlf), by its extension in any letter case.
bool IsWorkbookFile(const QString& fileName);
bool IsSessionFile(const QString& fileName);

// The workbooks and session files opened last, the latest first, as absolute paths, from the
// user's settings ("RecentFiles"). Entries that are no workbook or session file are left out,
// so a damaged settings file gives a shorter list, never an error. Only paths are kept.
QStringList RecentFiles();
// Puts `fileName` (made absolute) first, dropping an earlier entry for the same file and the
// oldest beyond kMaxRecentFiles.
void RememberRecentFile(const QString& fileName);
// Takes a file out of the list (one that could not be opened any more).
void ForgetRecentFile(const QString& fileName);

}  // namespace tavrio
