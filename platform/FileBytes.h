#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tavrio {

// The bytes of a whole file, read-only, mapped into memory (no copy, nothing zero-filled);
// files that cannot be mapped (pipes, special files) are read once into memory of their own.
//
// A mapped file that another program cuts short while it is mapped would end the process on
// the next read of a lost page. Here such a page reads as zeros instead and Intact() turns
// false, so a reader checks Intact() once it is done and reports the file as changed.
// The view stays valid while the object lives; moving the object keeps the view where it is.
class TFileBytes {
public:
    // Opens and maps (or reads) the file. A missing or unreadable file, or a folder, fails with
    // "Cannot open file "%s". %s" and the system's reason.
    explicit TFileBytes(const std::string& fileName);
    ~TFileBytes();
    TFileBytes(TFileBytes&& other) noexcept;
    TFileBytes& operator=(TFileBytes&&) = delete;
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;

    std::span<const std::uint8_t> Bytes() const { return {FData, FSize}; }
    // False when part of the mapped file vanished while it was mapped.
    bool Intact() const;

private:
    const std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
    int FRegion = -1;  // the guarded mapping's slot; -1 when the bytes were read
    std::unique_ptr<std::uint8_t[]> FBuffer;
};

}  // namespace tavrio
