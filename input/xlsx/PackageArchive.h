#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Exception.h"

struct zip;

namespace tavrio {

// The file cannot be opened as a zip container at all (missing, unreadable, not a zip, its
// directory unreadable): the failure that stands for a provider's connection not opening. Damage
// and limits met later, while a part is read, raise a plain TException.
class TPackageOpenError : public TException {
public:
    using TException::TException;
};

// Bounds on what reading one package may cost. A part that decompresses past MaxPartBytes, or
// past MaxRatio times its compressed size once it is over RatioFloorBytes, stops the read: a
// hostile package (a zip bomb) fails with a clear error instead of exhausting time or memory.
struct TPackageLimits {
    std::uint64_t MaxPartBytes = std::uint64_t{2} << 30;
    std::uint64_t RatioFloorBytes = std::uint64_t{64} << 20;
    std::uint64_t MaxRatio = 250;
    // Parts that are held whole in memory (relationships, workbook, styles).
    std::uint64_t MaxSmallPartBytes = std::uint64_t{64} << 20;
    // Cells of one sheet (24 bytes each in memory).
    std::uint64_t MaxCells = 50'000'000;
    // When set (from another thread), a part being parsed stops with "the reading was
    // cancelled". Must outlive the read.
    const std::atomic<bool>* Cancelled = nullptr;
};

// A zip container of package parts, opened read-only from a file or from memory. Part names are
// compared without regard to letter case and without a leading "/"; a package holding one name
// twice is refused. Errors raise TException naming the file (the display name) and the part.
class TPackageArchive {
public:
    TPackageArchive(const TPackageArchive&) = delete;
    TPackageArchive& operator=(const TPackageArchive&) = delete;
    ~TPackageArchive();

    static std::unique_ptr<TPackageArchive> OpenFile(const std::string& fileName,
                                                     const TPackageLimits& limits = {});
    // The bytes must stay alive and unchanged while the archive is open.
    static std::unique_ptr<TPackageArchive> OpenMemory(std::span<const std::uint8_t> bytes,
                                                       const std::string& displayName,
                                                       const TPackageLimits& limits = {});

    const std::string& DisplayName() const { return FDisplayName; }
    const TPackageLimits& Limits() const { return FLimits; }

    bool HasPart(std::string_view partName) const;
    // The size the zip directory claims for a part once decompressed (not trusted: reading
    // counts what arrives); 0 when unknown.
    std::uint64_t ClaimedSize(std::string_view partName) const;
    // The whole part, at most Limits().MaxSmallPartBytes.
    std::string ReadPart(std::string_view partName) const;
    // Hands the part's bytes to `sink` in pieces as they are decompressed.
    using TChunkSink = std::function<void(const char* data, std::size_t size)>;
    void StreamPart(std::string_view partName, const TChunkSink& sink) const;
    // The same, with the destination buffer supplied by the caller: `buffer(capacity)` returns
    // room for up to capacity bytes, `filled(count)` consumes count bytes written there.
    void StreamPartInto(std::string_view partName,
                        const std::function<char*(std::size_t capacity)>& buffer,
                        const std::function<void(std::size_t count)>& filled) const;

    // Raises "<file>: <part>: <what>".
    [[noreturn]] void Fail(std::string_view partName, std::string_view what) const;

    // The part name as the archive compares it: lower case, no leading "/".
    static std::string PartKey(std::string_view partName);

private:
    TPackageArchive(zip* archive, std::string displayName, const TPackageLimits& limits);
    void IndexEntries();
    std::uint64_t EntryOf(std::string_view partName) const;

    zip* FZip;
    std::string FDisplayName;
    TPackageLimits FLimits;
    std::unordered_map<std::string, std::uint64_t> FEntries;
};

}  // namespace tavrio
