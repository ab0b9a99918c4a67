/*
 * Turns an unhandled error's message into one line, writes it to standard error, and appends it to
 * the exception log. The log's path comes from a test override if one is set, else from the
 * program's folder or the user's state folder. Any std::exception raised while finding the path or
 * writing the file is caught and reported on standard error instead.
 */
#include "ui/common/ExceptionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <exception>

#include "platform/LogLine.h"
#include "ui/common/QtText.h"

namespace tavrio {

namespace {

std::string& PathOverride() {
    static std::string path;
    return path;
}

// One line per message: CR LF, CR and LF each become "; ", trailing ones are dropped.
std::string OneLine(std::string_view message) {
    // Reserving the input's size is enough, since each break shrinks to at most two characters.
    std::string line;
    line.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c != '\r' && c != '\n') {
            line.push_back(c);
            continue;
        }
        // CR LF counts as a single break: the LF is skipped so it adds no second separator.
        if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') {
            ++i;
        }
        // Breaks before any text and a break at the very end add nothing, so "\r\nabc\r\n" becomes
        // "abc" while "a\nb" becomes "a; b".
        if (!line.empty() && i + 1 < message.size()) {
            // "installed!\r HTMLHELP" reads "installed! HTMLHELP": a break followed by a blank
            // needs no separator of its own.
            line += message[i + 1] == ' ' ? "" : "; ";
        }
    }
    return line;
}

}  // namespace

std::string ExceptionLogPath() {
    if (!PathOverride().empty()) {
        return PathOverride();
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    // The program's folder wins when it is writable; otherwise the path falls under
    // $XDG_STATE_HOME, or ~/.local/state when that is unset.
    if (!programDir.isEmpty() && QFileInfo(programDir).isWritable()) {
        return ToUtf8(QDir(programDir).filePath(QStringLiteral("exception.log")));
    }
    QString stateDir = qEnvironmentVariable("XDG_STATE_HOME");
    if (stateDir.isEmpty()) {
        stateDir = QDir::home().filePath(QStringLiteral(".local/state"));
    }
    const QString dir = QDir(stateDir).filePath(QStringLiteral("tavrio"));
    // Created on every call so the append has a folder to write into.
    QDir().mkpath(dir);
    return ToUtf8(QDir(dir).filePath(QStringLiteral("exception.log")));
}

void SetExceptionLogPath(std::string path) {
    PathOverride() = std::move(path);
}

void HandleException(std::string_view message) {
    const std::string line = OneLine(message);
    std::fprintf(stderr, "%s\n", line.c_str());
    // Only the log write is guarded: the message is already on standard error, so a failing log
    // loses nothing that was shown.
    try {
        AppendLogLine(ExceptionLogPath(), line);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

}  // namespace tavrio
