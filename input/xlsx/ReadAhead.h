#pragma once

// Produces a stream's chunks on a thread of its own, a few chunks ahead of the one who consumes
// them, so decompressing a large part overlaps with parsing it. The consumer sees the same bytes
// in the same order, and a failure of the producer at the point in the stream where it happened
// (after every chunk before it), as if it had read them itself.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavrio {

class TReadAhead {
public:
    // `produce(destination)` writes up to chunkBytes bytes and returns how many; 0 ends the
    // stream, an exception fails it. It runs on the producing thread only. Throws
    // std::system_error when no thread can be started.
    TReadAhead(std::function<std::size_t(char* destination)> produce, std::size_t chunkBytes);
    // Stops the producer (a consumer may leave early) and waits for it.
    ~TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    // The next chunk: copies it into `destination` (room for chunkBytes) and returns its size,
    // 0 at the end; raises the producer's exception where it failed.
    std::size_t Next(char* destination);

private:
    static constexpr std::size_t kSlots = 4;
    struct TSlot {
        std::unique_ptr<char[]> Data;
        std::size_t Size = 0;
        std::exception_ptr Failure;
    };
    void Run();

    std::function<std::size_t(char*)> FProduce;
    TSlot FSlots[kSlots];
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::size_t FWritten = 0;  // slots produced so far
    std::size_t FRead = 0;     // slots consumed so far
    bool FStopping = false;
    std::thread FThread;
};

}  // namespace tavrio
