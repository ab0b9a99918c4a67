/*
 * Reads little-endian integers and doubles from raw record bytes, through a cursor that checks
 * each read against the record's length and throws instead of running past the end.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

// Little-endian loads from a buffer whose length the caller has checked.
inline std::uint16_t LoadU16(const std::uint8_t* p) {
    // The bytes are promoted to int before the shift, so the high byte keeps its bits.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline double LoadF64(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    // Runs from the last byte to the first, so byte 0 ends up least significant.
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | p[i];
    }
    double value;
    // Copies the bits into the double rather than casting the pointer, which also works on
    // unaligned input.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A checked cursor over one record body: every read fails with a message instead of reading
// past the end.
class TByteReader {
public:
    explicit TByteReader(std::span<const std::uint8_t> data) : FData(data) {}

    std::size_t Position() const { return FPos; }
    std::size_t Remaining() const { return FData.size() - FPos; }
    std::size_t Size() const { return FData.size(); }

    std::uint8_t U8() { return *Take(1); }
    std::uint16_t U16() { return LoadU16(Take(2)); }
    std::uint32_t U32() { return LoadU32(Take(4)); }
    double F64() { return LoadF64(Take(8)); }
    void Skip(std::size_t count) { Take(count); }
    // The span points into the record's own buffer, so it lives only as long as that buffer.
    std::span<const std::uint8_t> Bytes(std::size_t count) { return {Take(count), count}; }
    void Seek(std::size_t position) {
        if (position > FData.size()) {
            // Example: size 10, position 4, Seek(12) reports 8 bytes needed at offset 4 of 10.
            Fail(position - FPos);
        }
        FPos = position;
    }

private:
    const std::uint8_t* Take(std::size_t count) {
        // Checks before advancing, so on failure the position stays where it was.
        if (count > Remaining()) {
            Fail(count);
        }
        const std::uint8_t* p = FData.data() + FPos;
        FPos += count;
        return p;
    }
    [[noreturn]] void Fail(std::size_t count) const {
        throw TException(Format("The record ends too early: %zu bytes needed at offset %zu of %zu",
                                count, FPos, FData.size()));
    }

    std::span<const std::uint8_t> FData;
    std::size_t FPos = 0;
};

}  // namespace tavrio
