/*
 * Sets the application's name, version and desktop file name, and runs every event through a catch
 * that hands escaped exceptions to HandleException. The shown title lives in one function-local
 * static that ApplicationTitle reads and SetApplicationTitle overwrites.
 */
#include "ui/common/Application.h"

#include <exception>

#include "platform/UiServices.h"
#include "ui/common/ExceptionLog.h"

namespace tavrio {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kApplicationTitle));
    setApplicationVersion(QStringLiteral(TAVRIO_VERSION));
    setDesktopFileName(QStringLiteral("tavrio"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(e.what());
    } catch (...) {
        HandleException("Unknown error");
    }
    // Reached only after an exception was handled, so the event counts as not handled.
    return false;
}

namespace {

QString& Title() {
    // Made on first use, so the title does not depend on the order in which static objects start.
    static QString title = QString::fromLatin1(kApplicationTitle);
    return title;
}

}  // namespace

QString ApplicationTitle() {
    return Title();
}

void SetApplicationTitle(const QString& title) {
    Title() = title;
}

}  // namespace tavrio
