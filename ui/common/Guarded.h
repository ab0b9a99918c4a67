#pragma once

#include <exception>
#include <utility>

#include "ui/common/ExceptionLog.h"

namespace tavrio {

// Runs a command handler and keeps its errors out of Qt: an exception that leaves it is handed
// to HandleException (logged, nothing shown) right there. Qt's own code is built without
// exception support, so an exception that unwinds through it (to the application's notify)
// skips its clean-up; that catch is only the last resort.
template <typename Handler>
void RunGuarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        HandleException(e.what());
    } catch (...) {
        HandleException("Unknown error");
    }
}

// The same as a handler for connect(). It takes no arguments: Qt drops what the signal carries
// beyond them (a handler that needs them calls RunGuarded itself).
template <typename Handler>
auto Guarded(Handler handler) {
    return [handler = std::move(handler)]() { RunGuarded(handler); };
}

}  // namespace tavrio
