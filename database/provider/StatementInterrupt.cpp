// Break Execute: a long statement lets the user interface handle its messages while it runs, and
// a message handled then may cancel it.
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

}  // namespace

void InstallProgressHandler(TConnection::TImpl& impl) {
    sqlite3_progress_handler(impl.Db, StepsBetweenChecks, &OnProgress, &impl);
}

void TConnection::Interrupt() {
    if (FImpl->Db) {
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
