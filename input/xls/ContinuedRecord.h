#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "input/xls/ByteReader.h"
#include "input/xls/SharedStrings.h"
#include "input/xls/XLSStream.h"
#include "platform/Exception.h"

namespace tavrio {

// A record body followed by its CONTINUE records, read as one: numbers cross record ends, and
// a string's characters continue in the next record after that record's own option byte
// ([MS-XLS] 2.5.294 XLUnicodeRichExtendedString). A missing CONTINUE fails with `missing`.
class TContinuedRecord {
public:
    TContinuedRecord(std::span<const std::uint8_t> body, TXLSStream& stream, const char* missing)
        : FBody(body), FStream(stream), FMissing(missing) {}

    std::size_t Left() const { return FBody.size() - FPos; }
    // Moves to the next CONTINUE record; false (nothing consumed) when none follows.
    bool TryNext() {
        if (FStream.PeekId() != 0x003C) {
            return false;
        }
        TRecordHeader header;
        std::span<const std::uint8_t> body;
        if (!FStream.ReadRecord(header, body)) {
            return false;
        }
        FBody = body;
        FPos = 0;
        return true;
    }
    void Next() {
        if (!TryNext()) {
            throw TException(FMissing);
        }
    }

    std::uint8_t U8() {
        while (Left() == 0) {
            Next();
        }
        return FBody[FPos++];
    }
    std::uint16_t U16() {
        const std::uint16_t lo = U8();
        return static_cast<std::uint16_t>(lo | (U8() << 8));
    }
    std::uint32_t U32() {
        const std::uint32_t lo = U16();
        return lo | (static_cast<std::uint32_t>(U16()) << 16);
    }
    void Skip(std::uint64_t count) {
        while (count > 0) {
            while (Left() == 0) {
                Next();
            }
            const std::size_t take = count < Left() ? static_cast<std::size_t>(count) : Left();
            FPos += take;
            count -= take;
        }
    }
    // The next `count` bytes, taken across record ends without any option byte (the 8-bit text
    // of BIFF2 to BIFF7 records). With `partial`, a text that ends where the records do
    // yields what they hold; otherwise that fails with `missing`. The view lasts until the
    // next read.
    std::span<const std::uint8_t> Bytes(std::size_t count, bool partial = false) {
        if (count <= Left()) {
            std::span<const std::uint8_t> bytes = FBody.subspan(FPos, count);
            FPos += count;
            return bytes;
        }
        FGathered.clear();
        while (count > 0) {
            if (Left() == 0 && !TryNext()) {
                if (partial) {
                    break;
                }
                throw TException(FMissing);
            }
            const std::size_t take = count < Left() ? count : Left();
            FGathered.insert(FGathered.end(), FBody.begin() + static_cast<std::ptrdiff_t>(FPos),
                             FBody.begin() + static_cast<std::ptrdiff_t>(FPos + take));
            FPos += take;
            count -= take;
        }
        return FGathered;
    }
    // Reads `count` characters, 16-bit when `wide`, into a new entry of `strings`; each
    // continuation brings its own option byte whose bit 0 gives its encoding.
    std::uint32_t ReadChars(std::size_t count, bool wide, TSST2& strings) {
        strings.Begin(count);
        while (count > 0) {
            if (Left() == 0) {
                Next();
                wide = (U8() & 0x01) != 0;
                continue;
            }
            const std::size_t available = wide ? Left() / 2 : Left();
            if (available == 0) {
                // A lone byte where a 16-bit character cannot fit: pieces hold whole
                // characters, so it is padding.
                ++FPos;
                continue;
            }
            const std::size_t take = count < available ? count : available;
            std::span<const std::uint8_t> bytes = FBody.subspan(FPos, wide ? 2 * take : take);
            FPos += bytes.size();
            if (wide) {
                strings.Add16(bytes);
            } else {
                strings.Add8(bytes);
            }
            count -= take;
        }
        return strings.End();
    }

private:
    std::span<const std::uint8_t> FBody;
    std::size_t FPos = 0;
    TXLSStream& FStream;
    const char* FMissing;
    std::vector<std::uint8_t> FGathered;
};

}  // namespace tavrio
