#pragma once

#include <exception>
#include <utility>

#include "ui/common/ExceptionLog.h"

namespace tavrio {

// A command handler for connect() that keeps its errors out of Qt: an exception that leaves the
// handler is handed to HandleException (logged, nothing shown) right there. Qt's own code is
// built without exception support, so an exception that unwinds through it (to the
// application's notify) skips its clean-up; that catch is only the last resort.
template <typename Handler>
auto Guarded(Handler handler) {
    // Takes no arguments: Qt drops what the signal carries beyond them.
    return [handler = std::move(handler)]() {
        try {
            handler();
        } catch (const std::exception& e) {
            HandleException(e.what());
        } catch (...) {
            HandleException("Unknown error");
        }
    };
}

}  // namespace tavrio
