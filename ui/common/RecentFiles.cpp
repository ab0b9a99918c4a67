/*
 * Keeps the recent workbooks and session files as one string list in the user's settings.
 * RecentFiles reads and filters that list. RememberRecentFile and ForgetRecentFile read through
 * RecentFiles, change the result and write it back, so each write also drops entries that the
 * filter left out.
 */
#include "ui/common/RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace tavrio {

namespace {

const char kKey[] = "RecentFiles/files";

void Store(const QStringList& files) {
    QSettings().setValue(QString::fromLatin1(kKey), files);
}

QString Absolute(const QString& fileName) {
    return QFileInfo(fileName).absoluteFilePath();
}

}  // namespace

bool IsWorkbookFile(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QStringLiteral("xls") || suffix == QStringLiteral("xlsx");
}

bool IsSessionFile(const QString& fileName) {
    return QFileInfo(fileName).suffix().toLower() == QStringLiteral("xlf");
}

QStringList RecentFiles() {
    const QVariant stored = QSettings().value(QString::fromLatin1(kKey));
    QStringList files;
    // Any other stored type, such as a number from a damaged file, gives an empty list. A single
    // string reads as a one-entry list.
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QString) {
        return files;
    }
    for (const QString& file : stored.toStringList()) {
        // The limit counts accepted entries, not entries read, so rejected ones do not use up
        // places.
        if (files.size() >= kMaxRecentFiles) {
            break;
        }
        if (!file.isEmpty() && QFileInfo(file).isAbsolute() &&
            (IsWorkbookFile(file) || IsSessionFile(file)) && !files.contains(file)) {
            files.append(file);
        }
    }
    return files;
}

void RememberRecentFile(const QString& fileName) {
    if (fileName.isEmpty()) {
        return;
    }
    const QString file = Absolute(fileName);
    QStringList files = RecentFiles();
    // Example: a full list of 8 with this file fifth stays at 8 with the file first. A new file
    // makes 9 after prepend, and the loop drops the oldest.
    files.removeAll(file);
    files.prepend(file);
    while (files.size() > kMaxRecentFiles) {
        files.removeLast();
    }
    Store(files);
}

void ForgetRecentFile(const QString& fileName) {
    QStringList files = RecentFiles();
    // Settings are written only when the file was in the list.
    if (files.removeAll(Absolute(fileName)) > 0) {
        Store(files);
    }
}

}  // namespace tavrio
