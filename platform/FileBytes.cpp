#include "platform/FileBytes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

[[noreturn]] void CannotOpen(const std::string& fileName, int error) {
    throw TException(Format("Cannot open file \"%s\". %s", fileName.c_str(),
                            error != 0 ? std::strerror(error) : "The file cannot be read."));
}

// Closes a descriptor when the scope ends.
struct TDescriptor {
    int Fd;
    ~TDescriptor() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
};

// The guarded mappings, read by the SIGBUS handler: a fixed table of lock-free slots. A slot
// is in use while End is not 0.
struct TRegion {
    std::atomic<std::uintptr_t> Begin{0};
    std::atomic<std::uintptr_t> End{0};
    std::atomic<bool> Lost{false};
};
constexpr int kRegions = 64;
TRegion gRegions[kRegions];
struct sigaction gPreviousBus;
std::uintptr_t gPageSize = 4096;
std::once_flag gHandlerInstalled;
std::mutex gSlotsLock;

// A read of a mapped page that the file no longer has: put a page of zeros in its place and
// note the loss; any other SIGBUS goes to the handler that was there before.
void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (TRegion& region : gRegions) {
        const std::uintptr_t end = region.End.load(std::memory_order_acquire);
        if (end != 0 && address >= region.Begin.load(std::memory_order_relaxed) &&
            address < end) {
            void* at = reinterpret_cast<void*>(address & ~(gPageSize - 1));
            if (::mmap(at, gPageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
                MAP_FAILED) {
                region.Lost.store(true, std::memory_order_relaxed);
                return;
            }
        }
    }
    if ((gPreviousBus.sa_flags & SA_SIGINFO) != 0 && gPreviousBus.sa_sigaction != nullptr) {
        gPreviousBus.sa_sigaction(signal, info, context);
        return;
    }
    if (gPreviousBus.sa_handler != SIG_IGN && gPreviousBus.sa_handler != SIG_DFL) {
        gPreviousBus.sa_handler(signal);
        return;
    }
    // The default action: the faulting read happens again and ends the process.
    ::signal(SIGBUS, SIG_DFL);
}

void InstallHandler() {
    gPageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &gPreviousBus);
}

int ClaimRegion(const void* begin, std::size_t size) {
    std::call_once(gHandlerInstalled, InstallHandler);
    const std::lock_guard<std::mutex> lock(gSlotsLock);
    for (int i = 0; i < kRegions; ++i) {
        if (gRegions[i].End.load(std::memory_order_relaxed) == 0) {
            const auto at = reinterpret_cast<std::uintptr_t>(begin);
            gRegions[i].Lost.store(false, std::memory_order_relaxed);
            gRegions[i].Begin.store(at, std::memory_order_relaxed);
            gRegions[i].End.store(at + size, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void ReleaseRegion(int slot) {
    const std::lock_guard<std::mutex> lock(gSlotsLock);
    gRegions[slot].End.store(0, std::memory_order_release);
    gRegions[slot].Begin.store(0, std::memory_order_relaxed);
}

}  // namespace

TFileBytes::TFileBytes(const std::string& fileName) {
    TDescriptor file{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.Fd < 0) {
        CannotOpen(fileName, errno);
    }
    struct stat info {};
    if (::fstat(file.Fd, &info) != 0) {
        CannotOpen(fileName, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        CannotOpen(fileName, EISDIR);
    }
    if (S_ISREG(info.st_mode)) {
        FSize = static_cast<std::size_t>(info.st_size);
        if (FSize == 0) {
            return;
        }
        // MAP_POPULATE maps every page at once instead of one fault per page.
        void* mapped = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.Fd, 0);
        if (mapped != MAP_FAILED) {
            FRegion = ClaimRegion(mapped, FSize);
            if (FRegion >= 0) {
                FData = static_cast<const std::uint8_t*>(mapped);
                return;
            }
            ::munmap(mapped, FSize);  // no guard left for it: read it instead
        }
    }
    // Read it whole, the room doubling as the bytes arrive; a regular file up to the size it
    // had (shorter when it was cut meanwhile).
    const bool regular = S_ISREG(info.st_mode);
    std::size_t capacity = regular ? FSize : std::size_t{1} << 16;
    std::size_t filled = 0;
    FBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    while (!regular || filled < capacity) {
        if (filled == capacity) {
            auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(2 * capacity);
            std::memcpy(grown.get(), FBuffer.get(), filled);
            FBuffer = std::move(grown);
            capacity *= 2;
        }
        const ssize_t n = ::read(file.Fd, FBuffer.get() + filled, capacity - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            CannotOpen(fileName, errno);
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    FData = FBuffer.get();
    FSize = filled;
}

TFileBytes::TFileBytes(TFileBytes&& other) noexcept
    : FData(other.FData),
      FSize(other.FSize),
      FRegion(other.FRegion),
      FBuffer(std::move(other.FBuffer)) {
    other.FData = nullptr;
    other.FSize = 0;
    other.FRegion = -1;
}

TFileBytes::~TFileBytes() {
    if (FRegion >= 0) {
        ReleaseRegion(FRegion);
        ::munmap(const_cast<std::uint8_t*>(FData), FSize);
    }
}

bool TFileBytes::Intact() const {
    return FRegion < 0 || !gRegions[FRegion].Lost.load(std::memory_order_relaxed);
}

}  // namespace tavrio
