// Break Execute: a long statement lets the user interface handle its messages while it runs, and
// a message handled then may cancel it. The same holds while a statement waits for another
// program's write lock.
#include <algorithm>
#include <thread>

#include "database/provider/Connection.h"
#include "database/provider/Engine.h"
#include "platform/UiServices.h"

namespace tavrio {
namespace {

// Virtual machine steps between two calls of the progress handler: a few hundred microseconds of
// work, so the pump (which itself waits 10 ms between handling messages) is asked often enough.
constexpr int StepsBetweenChecks = 20000;

int OnProgress(void* data) {
    auto* impl = static_cast<TConnection::TImpl*>(data);
    if (!impl->Pump || impl->InPump) {
        return 0;
    }
    impl->InPump = true;
    try {
        MessagePumpService().ProcessMessages();
    } catch (...) {
        // A handler's error belongs to that handler; the statement goes on.
    }
    impl->InPump = false;
    return 0;
}

// Waits for another connection's lock in short sleeps until the busy timeout has passed; while
// the pump is on, messages are handled between them (every 10 ms at most), so the window
// repaints and Break ends the wait.
int OnBusy(void* data, int attempt) {
    using std::chrono::milliseconds;
    auto* impl = static_cast<TConnection::TImpl*>(data);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) {
        impl->BusySince = now;
        impl->BusyBroken = false;
    }
    const auto waited = std::chrono::duration_cast<milliseconds>(now - impl->BusySince);
    if (impl->BusyBroken || waited >= impl->BusyTimeout) {
        return 0;
    }
    // Short sleeps first, as the engine's own handler does: most locks are let go at once.
    static constexpr int Delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const bool pump = impl->Pump && !impl->InPump;
    milliseconds delay(Delays[std::min<std::size_t>(static_cast<std::size_t>(attempt),
                                                    std::size(Delays) - 1)]);
    delay = std::min({delay, impl->BusyTimeout - waited, pump ? milliseconds(10) : delay});
    std::this_thread::sleep_for(delay);
    if (pump) {
        impl->InPump = true;
        try {
            MessagePumpService().ProcessMessages();
        } catch (...) {
            // A handler's error belongs to that handler; the wait goes on.
        }
        impl->InPump = false;
    }
    return impl->BusyBroken ? 0 : 1;
}

}  // namespace

void InstallProgressHandler(TConnection::TImpl& impl) {
    sqlite3_progress_handler(impl.Db, StepsBetweenChecks, &OnProgress, &impl);
    sqlite3_busy_handler(impl.Db, &OnBusy, &impl);
}

void TConnection::Interrupt() {
    if (FImpl->Db) {
        FImpl->BusyBroken = true;  // a wait for a lock ends as well
        sqlite3_interrupt(FImpl->Db);
    }
}

void TConnection::SetPumpWhileRunning(bool pump) {
    FImpl->Pump = pump;
}

bool TConnection::PumpWhileRunning() const {
    return FImpl->Pump;
}

}  // namespace tavrio
