/*
 * Runs a ring of kSlots buffers. Run fills slot FWritten % kSlots while fewer than kSlots are
 * unread, and Next empties slot FRead % kSlots. The two counters, read and changed under FMutex,
 * decide who owns each slot, so the bytes themselves are copied outside the lock.
 */
#include "input/xlsx/ReadAhead.h"

#include <cstring>
#include <utility>

namespace tavrio {

TReadAhead::TReadAhead(std::function<std::size_t(char*)> produce, std::size_t chunkBytes)
    : FProduce(std::move(produce)) {
    for (TSlot& slot : FSlots) {
        slot.Data = std::make_unique<char[]>(chunkBytes);
    }
    FThread = std::thread(&TReadAhead::Run, this);
}

TReadAhead::~TReadAhead() {
    {
        std::lock_guard lock(FMutex);
        // Set under the lock, so a producer waiting for a free slot wakes and returns before the
        // join.
        FStopping = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TReadAhead::Run() {
    for (;;) {
        TSlot* slot = nullptr;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [this] { return FStopping || FWritten - FRead < kSlots; });
            if (FStopping) {
                return;
            }
            slot = &FSlots[FWritten % kSlots];
        }
        // The slot is the producer's alone until it is published below.
        slot->Failure = nullptr;
        try {
            slot->Size = FProduce(slot->Data.get());
        } catch (...) {
            slot->Size = 0;
            slot->Failure = std::current_exception();
        }
        // An empty slot, at the end or after a failure, is the producer's last; the thread ends
        // after publishing it.
        const bool last = slot->Size == 0;
        {
            std::lock_guard lock(FMutex);
            ++FWritten;
        }
        FChanged.notify_all();
        if (last) {
            return;
        }
    }
}

std::size_t TReadAhead::Next(char* destination) {
    TSlot* slot = nullptr;
    {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FWritten > FRead; });
        slot = &FSlots[FRead % kSlots];
    }
    if (slot->Failure) {
        std::rethrow_exception(slot->Failure);  // the stream ends here; the slot stays taken
    }
    const std::size_t size = slot->Size;
    std::memcpy(destination, slot->Data.get(), size);
    // An end slot is never consumed, so each later call returns 0 again.
    if (size > 0) {
        {
            std::lock_guard lock(FMutex);
            ++FRead;
        }
        FChanged.notify_all();
    }
    return size;
}

}  // namespace tavrio
