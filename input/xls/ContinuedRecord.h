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
        : body_(body), stream_(stream), missing_(missing) {}

    std::size_t Left() const { return body_.size() - pos_; }
    // Moves to the next CONTINUE record; false (nothing consumed) when none follows.
    bool TryNext() {
        if (stream_.PeekId() != 0x003C) {
            return false;
        }
        TRecordHeader header;
        std::span<const std::uint8_t> body;
        if (!stream_.ReadRecord(header, body)) {
            return false;
        }
        body_ = body;
        pos_ = 0;
        return true;
    }
    void Next() {
        if (!TryNext()) {
            throw TException(missing_);
        }
    }

    std::uint8_t U8() {
        while (Left() == 0) {
            Next();
        }
        return body_[pos_++];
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
            pos_ += take;
            count -= take;
        }
    }
    // The next `count` bytes, taken across record ends without any option byte (the 8-bit text
    // of BIFF2 to BIFF7 records). With `partial`, a text that ends where the records do
    // yields what they hold; otherwise that fails with `missing`. The view lasts until the
    // next read.
    std::span<const std::uint8_t> Bytes(std::size_t count, bool partial = false) {
        if (count <= Left()) {
            std::span<const std::uint8_t> bytes = body_.subspan(pos_, count);
            pos_ += count;
            return bytes;
        }
        gathered_.clear();
        while (count > 0) {
            if (Left() == 0 && !TryNext()) {
                if (partial) {
                    break;
                }
                throw TException(missing_);
            }
            const std::size_t take = count < Left() ? count : Left();
            gathered_.insert(gathered_.end(), body_.begin() + static_cast<std::ptrdiff_t>(pos_),
                             body_.begin() + static_cast<std::ptrdiff_t>(pos_ + take));
            pos_ += take;
            count -= take;
        }
        return gathered_;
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
                ++pos_;
                continue;
            }
            const std::size_t take = count < available ? count : available;
            std::span<const std::uint8_t> bytes = body_.subspan(pos_, wide ? 2 * take : take);
            pos_ += bytes.size();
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
    std::span<const std::uint8_t> body_;
    std::size_t pos_ = 0;
    TXLSStream& stream_;
    const char* missing_;
    std::vector<std::uint8_t> gathered_;
};

}  // namespace tavrio
