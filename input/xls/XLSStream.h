#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "input/xls/ExcelVersion.h"

namespace tavrio {

class TFileBytes;

// The header of one BIFF record: identifier and body length, little-endian.
struct TRecordHeader {
    std::uint16_t Id = 0;
    std::uint16_t Length = 0;
};

// The workbook stream of one .xls file, held in memory: the "Workbook" (BIFF8) or "Book"
// (BIFF5/7) stream of a compound file, or a whole bare BIFF2 to BIFF4 file. It knows the
// version that the container gives and offers the record primitives of the record loop. The
// file is read once; a stream whose sectors lie one after another is used where it lies, any
// other is copied once.
class TXLSStream {
public:
    // Reads a file. A missing or unreadable file fails with "Cannot open file "%s". %s"; a
    // compound file without a workbook stream with "The file is not an Excel workbook".
    static TXLSStream FromFile(const std::string& fileName);
    // The same over bytes already in memory; `fileName` only names the source in messages.
    static TXLSStream FromBytes(std::vector<std::uint8_t> bytes, const std::string& fileName);
    // A bare record stream of a known version (tests).
    TXLSStream(std::vector<std::uint8_t> stream, TExcelVersion version);

    TExcelVersion Version() const { return FVersion; }
    // False when the file was cut short by another program while it was being read: the bytes
    // read meanwhile are not the file's.
    bool SourceIntact() const;
    std::size_t Size() const { return FData.size(); }
    std::size_t Position() const { return FPos; }
    void Seek(std::size_t position) { FPos = position <= FData.size() ? position : FData.size(); }
    std::size_t Remaining() const { return FData.size() - FPos; }

    // Reads a record header; answers the count of bytes obtained (fewer than 4: the end).
    int ReadHeader(TRecordHeader& header) {
        if (Remaining() < 4) {
            FPos = FData.size();
            return static_cast<int>(Remaining());
        }
        const std::uint8_t* p = FData.data() + FPos;
        header.Id = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        header.Length = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
        FPos += 4;
        return 4;
    }
    // Whether `count` body bytes remain.
    bool HasBytes(std::size_t count) const { return count <= Remaining(); }
    // The next `count` bytes as a view into the stream; the caller has checked HasBytes.
    std::span<const std::uint8_t> ReadBody(std::size_t count) {
        std::span<const std::uint8_t> body(FData.data() + FPos, count);
        FPos += count;
        return body;
    }
    // The identifier of the next record without consuming it; 0 when fewer than 4 bytes
    // remain.
    std::uint16_t PeekId() const {
        if (Remaining() < 4) {
            return 0;
        }
        return static_cast<std::uint16_t>(FData[FPos] | (FData[FPos + 1] << 8));
    }
    // The next record, header and body, when it is whole; else false and nothing consumed.
    bool ReadRecord(TRecordHeader& header, std::span<const std::uint8_t>& body) {
        if (Remaining() < 4) {
            return false;
        }
        const std::uint8_t* p = FData.data() + FPos;
        const std::uint16_t length = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
        if (Remaining() - 4 < length) {
            return false;
        }
        header.Id = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        header.Length = length;
        body = std::span<const std::uint8_t>(p + 4, length);
        FPos += 4 + static_cast<std::size_t>(length);
        return true;
    }

    // The version a bare file's first record gives: low byte 09h with identifier 0009h (any
    // below 0100h) BIFF2, 0209h-02FFh BIFF3, 0409h-04FFh BIFF4; xvNone otherwise.
    static TExcelVersion BareFileVersion(std::span<const std::uint8_t> bytes);

private:
    // `data` lies in memory that `owner` keeps alive.
    TXLSStream(std::shared_ptr<const void> owner, std::span<const std::uint8_t> data,
               TExcelVersion version)
        : FOwner(std::move(owner)), FData(data), FVersion(version) {}
    // The stream of a whole file's bytes, which `owner` keeps alive.
    static TXLSStream FromFileBytes(std::shared_ptr<const void> owner,
                                    std::span<const std::uint8_t> bytes,
                                    const std::string& fileName);

    std::shared_ptr<const void> FOwner;
    std::shared_ptr<const TFileBytes> FFile;
    std::span<const std::uint8_t> FData;
    std::size_t FPos = 0;
    TExcelVersion FVersion = xvNone;
};

}  // namespace tavrio
