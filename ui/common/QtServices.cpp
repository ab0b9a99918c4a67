/*
 * Window versions of the core's message box and message pump. ShowBox builds a one-button modal
 * box over the active window. The pump hands control to Qt only when the clock says the interval
 * has passed, and it records the longest gap between passes. InstallQtServices registers
 * function-local static instances, so the services outlive every caller.
 */
#include "ui/common/QtServices.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/Clock.h"
#include "ui/common/Application.h"
#include "ui/common/Dialogs.h"
#include "ui/common/QtText.h"

namespace tavrio {

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& caption, std::string_view text) {
    QMessageBox box(icon, caption, ToQString(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setAccessibleName(caption);
    ExecModal(box);
}

}  // namespace

void TQtMessageBox::ShowMessage(std::string_view text) {
    ShowBox(QMessageBox::NoIcon, ApplicationTitle(), text);
}

void TQtMessageBox::ShowError(std::string_view caption, std::string_view text) {
    ShowBox(QMessageBox::Critical, ToQString(caption), text);
}

void TQtMessagePump::ProcessMessages() {
    const std::int64_t now = SystemClock().TickCount();
    // Example with a 10 ms interval and the last pass at 1000: a call at 1006 returns at once, and
    // a call at 1011 handles events. FFirst forces the first call after Reset through regardless.
    if (!FFirst && FLast >= 0 && now - FLast < FIntervalMs) {
        return;
    }
    Handle(now);
}

void TQtMessagePump::ProcessNow() {
    Handle(SystemClock().TickCount());
}

void TQtMessagePump::Handle(std::int64_t now) {
    // FLast is -1 until the first pass or Reset, so no gap is measured from an unset time.
    if (FLast >= 0 && now - FLast > FLongestGap) {
        FLongestGap = now - FLast;
    }
    FLast = now;
    FFirst = false;
    QCoreApplication::processEvents();
}

void TQtMessagePump::Reset() {
    FLast = SystemClock().TickCount();
    FLongestGap = 0;
    FFirst = true;
}

void InstallQtServices() {
    static TQtMessageBox messageBox;
    static TQtMessagePump pump;
    SetMessageBoxService(&messageBox);
    SetMessagePumpService(&pump);
}

}  // namespace tavrio
