#include "ui/query/OffThread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>

namespace tavrio {

void RunOffThread(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: runs in the loop's thread once the loop handles events, even when the work
        // ended before the loop started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace tavrio
