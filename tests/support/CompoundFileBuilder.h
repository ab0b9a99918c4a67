/*
 * TCompoundFileBuilder collects streams and storages in the order they are added, and Build turns
 * them into one byte image. As it places each structure, Build grows a list of sector contents
 * together with a parallel FAT, then puts the header in front. The returned TBuiltCompoundFile
 * keeps the sector numbers it used, and its offset helpers turn a sector, directory index or FAT
 * index into a byte offset into Bytes. Its setters only overwrite bytes in place, so a damaged
 * link or size stays exactly as written and nothing else is recomputed.
 */
#pragma once

// Assembles small compound files ([MS-CFB]) in memory for tests: named streams and empty
// storages in the root storage, version 3 or 4. Streams under 4096 bytes go to the mini stream,
// longer ones to regular sectors. The result records where everything was put, so a test can
// damage one structure on purpose (a FAT link, a directory link, a size).
//
// Layout, in sector order: the regular streams (each contiguous), the mini stream, the mini
// FAT, the directory, the FAT, the DIFAT sectors. Directory entry 0 is the root, entry i (from 1)
// is the i-th item added.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/TextConvert.h"

namespace tavrio::testing {

// The result of Build: the file image plus the sector numbers needed to find and patch its
// structures. Every multi-byte value is little-endian.
struct TBuiltCompoundFile {
    static constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
    static constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
    static constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
    // Directory entry fields ([MS-CFB] 2.6.1).
    static constexpr std::size_t kLeftAt = 68;
    static constexpr std::size_t kRightAt = 72;
    static constexpr std::size_t kChildAt = 76;
    static constexpr std::size_t kStartAt = 116;
    static constexpr std::size_t kSizeAt = 120;

    std::vector<std::uint8_t> Bytes;
    std::uint32_t SectorSize = 512;
    // FatEntryOffset indexes this with at(), so asking for a sector past the range of the last FAT
    // sector throws instead of pointing into other data.
    std::vector<std::uint32_t> FatSectors;    // in FAT order
    std::vector<std::uint32_t> DifatSectors;  // in chain order
    std::uint32_t DirectorySector = 0;        // the first; the directory is contiguous
    std::uint32_t MiniFatSector = kEndOfChain;
    // Both stay kEndOfChain when no item went to the mini stream, because place answers that for
    // empty data.
    std::uint32_t MiniStreamSector = kEndOfChain;
    // Storages and empty streams keep kEndOfChain here; for mini streams the number counts 64-byte
    // mini sectors.
    std::vector<std::uint32_t> StreamStart;  // per item added: first sector or mini sector
    std::vector<bool> StreamIsMini;

    // Sector numbers start after the header, which fills the first sector-sized block: with
    // 512-byte sectors, sector 0 is at 512 and sector 3 is at 2048.
    std::size_t SectorOffset(std::uint32_t sector) const {
        return (static_cast<std::size_t>(sector) + 1) * SectorSize;
    }
    // Each sector holds SectorSize / 128 entries, and the directory sectors are consecutive: with
    // 512-byte sectors, entry 5 is in DirectorySector + 1, 128 bytes in.
    std::size_t EntryOffset(std::uint32_t index) const {
        const std::uint32_t perSector = SectorSize / 128;
        return SectorOffset(DirectorySector + index / perSector) + (index % perSector) * 128;
    }
    // Each FAT sector holds SectorSize / 4 entries: with 512-byte sectors, the entry for sector
    // 200 is in FatSectors[1] at byte 72 * 4 = 288.
    std::size_t FatEntryOffset(std::uint32_t sector) const {
        const std::uint32_t perSector = SectorSize / 4;
        return SectorOffset(FatSectors.at(sector / perSector)) + (sector % perSector) * 4;
    }
    // This works only because place lays the mini FAT out in consecutive sectors starting at
    // MiniFatSector.
    std::size_t MiniFatEntryOffset(std::uint32_t miniSector) const {
        const std::uint32_t perSector = SectorSize / 4;
        return SectorOffset(MiniFatSector + miniSector / perSector) + (miniSector % perSector) * 4;
    }

    // Reads four bytes little-endian, shifting in the highest byte first; at() throws past the end
    // of Bytes.
    std::uint32_t U32(std::size_t offset) const {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = (v << 8) | Bytes.at(offset + static_cast<std::size_t>(i));
        }
        return v;
    }
    void SetU32(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            Bytes.at(offset + static_cast<std::size_t>(i)) =
                static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    // Writes the low half first, matching the little-endian order of SetU32.
    void SetU64(std::size_t offset, std::uint64_t value) {
        SetU32(offset, static_cast<std::uint32_t>(value));
        SetU32(offset + 4, static_cast<std::uint32_t>(value >> 32));
    }
    void SetFat(std::uint32_t sector, std::uint32_t next) { SetU32(FatEntryOffset(sector), next); }
    void SetMiniFat(std::uint32_t miniSector, std::uint32_t next) {
        SetU32(MiniFatEntryOffset(miniSector), next);
    }
    // field is one of the k...At offsets; for example, SetEntryField(1, kSizeAt, 0) makes the
    // first added item claim to be empty.
    void SetEntryField(std::uint32_t index, std::size_t field, std::uint32_t value) {
        SetU32(EntryOffset(index) + field, value);
    }
};

class TCompoundFileBuilder {
public:
    explicit TCompoundFileBuilder(int version = 3) : version_(version) {}

    // The i-th call (counting from 0) becomes directory entry i + 1 and StreamStart[i].
    TCompoundFileBuilder& Add(std::string name, std::vector<std::uint8_t> data) {
        items_.push_back({std::move(name), std::move(data), false});
        return *this;
    }
    TCompoundFileBuilder& Add(std::string name, std::string_view data) {
        return Add(std::move(name), std::vector<std::uint8_t>(data.begin(), data.end()));
    }
    // A storage has no data and is written with start 0 and size 0; it always hangs directly under
    // the root, and its child link stays kNoStream.
    TCompoundFileBuilder& AddStorage(std::string name) {
        items_.push_back({std::move(name), {}, true});
        return *this;
    }
    // At least this many FAT sectors (the spare ones free), to force DIFAT sectors past the
    // header's 109 FAT sector numbers.
    TCompoundFileBuilder& MinFatSectors(std::uint32_t count) {
        minFatSectors_ = count;
        return *this;
    }

    TBuiltCompoundFile Build() const {
        TBuiltCompoundFile out;
        // Version 4 gets 4096-byte sectors (shift 12); any other version gets 512-byte sectors
        // (shift 9).
        const std::uint32_t shift = version_ == 4 ? 12 : 9;
        const std::uint32_t ss = 1u << shift;
        const std::uint32_t perSector = ss / 4;
        out.SectorSize = ss;

        std::vector<std::vector<std::uint8_t>> sectors;  // contents of each sector
        std::vector<std::uint32_t> fat;
        // Appends data as whole, zero-padded sectors and chains them in order in the FAT, where
        // each entry holds the next sector's number, which equals sectors.size() right after the
        // push. For 1000 bytes starting at sector 7 with 512-byte sectors, fat[7] = 8 and fat[8] =
        // kEndOfChain. Empty data takes no sector and answers kEndOfChain.
        const auto place = [&](const std::vector<std::uint8_t>& data) -> std::uint32_t {
            if (data.empty()) {
                return TBuiltCompoundFile::kEndOfChain;
            }
            const auto first = static_cast<std::uint32_t>(sectors.size());
            for (std::size_t at = 0; at < data.size(); at += ss) {
                std::vector<std::uint8_t> sector(ss, 0);
                std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at),
                            std::min<std::size_t>(ss, data.size() - at), sector.begin());
                sectors.push_back(std::move(sector));
                fat.push_back(static_cast<std::uint32_t>(sectors.size()));
            }
            fat.back() = TBuiltCompoundFile::kEndOfChain;
            return first;
        };

        // Regular streams, then the mini stream with its mini FAT.
        std::vector<std::uint8_t> miniStream;
        std::vector<std::uint32_t> miniFat;
        out.StreamStart.resize(items_.size(), TBuiltCompoundFile::kEndOfChain);
        out.StreamIsMini.resize(items_.size(), false);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const TItem& item = items_[i];
            if (item.Storage || item.Data.empty()) {
                continue;
            }
            // The 4096 cutoff matches the value written at header offset 56; a stream of exactly
            // 4096 bytes goes to regular sectors.
            if (item.Data.size() >= 4096) {
                out.StreamStart[i] = place(item.Data);
                continue;
            }
            out.StreamIsMini[i] = true;
            // Mini sectors are numbered by their mini FAT index, so a stream starts at the mini
            // FAT's current length.
            out.StreamStart[i] = static_cast<std::uint32_t>(miniFat.size());
            // Copies the stream in 64-byte mini sectors and chains them. A first 100-byte stream
            // takes mini sectors 0→1 and 1→kEndOfChain, with 28 zero bytes of padding.
            for (std::size_t at = 0; at < item.Data.size(); at += 64) {
                miniStream.insert(
                    miniStream.end(), item.Data.begin() + static_cast<std::ptrdiff_t>(at),
                    item.Data.begin() +
                        static_cast<std::ptrdiff_t>(std::min(at + 64, item.Data.size())));
                // Pads to the next 64-byte boundary; the outer % 64 makes the padding zero when
                // the chunk was already full.
                miniStream.resize(miniStream.size() + (64 - miniStream.size() % 64) % 64, 0);
                miniFat.push_back(static_cast<std::uint32_t>(miniFat.size() + 1));
            }
            miniFat.back() = TBuiltCompoundFile::kEndOfChain;
        }
        // The mini stream is placed like a regular stream, so its sectors are contiguous and
        // chained in the FAT.
        out.MiniStreamSector = place(miniStream);
        std::vector<std::uint8_t> miniFatBytes;
        for (const std::uint32_t v : miniFat) {
            AppendU32(miniFatBytes, v);
        }
        // Pads the mini FAT to whole sectors with free entries. With no mini streams it stays
        // empty, so MiniFatSector becomes kEndOfChain and the count below is 0.
        while (!miniFatBytes.empty() && miniFatBytes.size() % ss != 0) {
            AppendU32(miniFatBytes, TBuiltCompoundFile::kFreeSector);
        }
        out.MiniFatSector = place(miniFatBytes);
        const std::uint32_t miniFatSectorCount =
            static_cast<std::uint32_t>(miniFatBytes.size() / ss);

        // The directory: root, then one entry per item; the root's children form a balanced
        // search tree in the format's name order (length first, then upper-cased).
        const std::size_t entryCount = items_.size() + 1;
        // Rounded up to whole sectors; the spare entries stay zero except for their links.
        std::vector<std::uint8_t> directory(((entryCount * 128 + ss - 1) / ss) * ss, 0);
        // Every entry, used or padding, starts with no left, right or child link, so tree leaves
        // need no further writes.
        for (std::size_t at = 0; at < directory.size(); at += 128) {
            for (const std::size_t field :
                 {TBuiltCompoundFile::kLeftAt, TBuiltCompoundFile::kRightAt,
                  TBuiltCompoundFile::kChildAt}) {
                PutU32(directory, at + field, TBuiltCompoundFile::kNoStream);
            }
        }
        std::vector<std::uint32_t> order(items_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = static_cast<std::uint32_t>(i + 1);
        }
        // Upper changes only ASCII a to z; after the length comparison, other code units are
        // compared as they are. Ids are 1-based, so item a is items_[a - 1].
        std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
            const std::u16string na = Upper(Utf8ToUtf16(items_[a - 1].Name));
            const std::u16string nb = Upper(Utf8ToUtf16(items_[b - 1].Name));
            return na.size() != nb.size() ? na.size() < nb.size() : na < nb;
        });
        const std::uint32_t treeRoot = Tree(directory, order, 0, order.size());
        // WriteEntry leaves the link fields alone, so the links Tree wrote survive. The root's
        // size is the padded mini stream length, a multiple of 64.
        WriteEntry(directory, 0, "Root Entry", 5, out.MiniStreamSector, miniStream.size());
        PutU32(directory, TBuiltCompoundFile::kChildAt, treeRoot);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const TItem& item = items_[i];
            // The ternary gives storages type 1 and streams type 2; a storage's Data is empty, so
            // its size is 0.
            WriteEntry(directory, i + 1, item.Name, item.Storage ? 1 : 2,
                       item.Storage ? 0 : out.StreamStart[i], item.Data.size());
        }
        out.DirectorySector = place(directory);
        const auto directorySectorCount = static_cast<std::uint32_t>(directory.size() / ss);

        // FAT and DIFAT sectors, enough to cover every sector including themselves.
        const auto data = static_cast<std::uint32_t>(sectors.size());
        std::uint32_t fatCount = 1;
        std::uint32_t difatCount = 0;
        // Finds the smallest FAT count, at least minFatSectors_, whose entries cover the data
        // sectors plus the FAT and DIFAT sectors themselves. Each increment adds perSector entries
        // but at most one or two sectors to cover, so the loop ends.
        for (;;) {
            fatCount = std::max(fatCount, minFatSectors_);
            // The header lists the first 109 FAT sectors, and each DIFAT sector holds perSector -
            // 1 more plus a link, hence the ceiling division. With 512-byte sectors and 300 FAT
            // sectors: (191 + 126) / 127 = 2.
            difatCount = fatCount > 109 ? (fatCount - 109 + perSector - 2) / (perSector - 1) : 0;
            // The multiplication is widened to 64 bits so the product cannot wrap.
            if (static_cast<std::uint64_t>(fatCount) * perSector >= data + fatCount + difatCount) {
                break;
            }
            ++fatCount;
        }
        // FAT sectors come right after the data, then the DIFAT sectors; each gets a fixed marker
        // value in the FAT instead of a chain link.
        for (std::uint32_t i = 0; i < fatCount; ++i) {
            out.FatSectors.push_back(data + i);
            fat.push_back(0xFFFFFFFD);
        }
        for (std::uint32_t i = 0; i < difatCount; ++i) {
            out.DifatSectors.push_back(data + fatCount + i);
            fat.push_back(0xFFFFFFFC);
        }
        // Marks the unused entries of the last FAT sector as free; because sectors were pushed in
        // order, fat's index equals the sector number throughout.
        fat.resize(static_cast<std::size_t>(fatCount) * perSector, TBuiltCompoundFile::kFreeSector);
        for (std::uint32_t i = 0; i < fatCount; ++i) {
            std::vector<std::uint8_t> sector;
            for (std::uint32_t k = 0; k < perSector; ++k) {
                AppendU32(sector, fat[i * perSector + k]);
            }
            sectors.push_back(std::move(sector));
        }
        for (std::uint32_t i = 0; i < difatCount; ++i) {
            std::vector<std::uint8_t> sector;
            // The last slot of each DIFAT sector is kept for the next DIFAT sector's number, or
            // kEndOfChain after the last one.
            for (std::uint32_t k = 0; k + 1 < perSector; ++k) {
                // n counts FAT sectors beyond the 109 listed in the header; slots beyond fatCount
                // are free.
                const std::uint32_t n = 109 + i * (perSector - 1) + k;
                AppendU32(sector,
                          n < fatCount ? out.FatSectors[n] : TBuiltCompoundFile::kFreeSector);
            }
            AppendU32(sector, i + 1 < difatCount ? out.DifatSectors[i + 1]
                                                 : TBuiltCompoundFile::kEndOfChain);
            sectors.push_back(std::move(sector));
        }

        // The header, padded to one sector.
        std::vector<std::uint8_t> header(ss, 0);
        const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        std::memcpy(header.data(), signature, sizeof(signature));
        PutU16(header, 24, 0x003E);
        PutU16(header, 26, static_cast<std::uint16_t>(version_));
        PutU16(header, 28, 0xFFFE);
        // The sector size as a power of two: 9 for 512 bytes, 12 for 4096.
        PutU16(header, 30, static_cast<std::uint16_t>(shift));
        PutU16(header, 32, 6);
        // The directory sector count is written only for version 4; version 3 gets 0.
        PutU32(header, 40, version_ == 4 ? directorySectorCount : 0);
        PutU32(header, 44, fatCount);
        PutU32(header, 48, out.DirectorySector);
        PutU32(header, 56, 4096);
        PutU32(header, 60, out.MiniFatSector);
        PutU32(header, 64, miniFatSectorCount);
        PutU32(header, 68, difatCount > 0 ? out.DifatSectors[0] : TBuiltCompoundFile::kEndOfChain);
        PutU32(header, 72, difatCount);
        // The first 109 FAT sector numbers live in the header, and its unused slots are free.
        for (std::uint32_t i = 0; i < 109; ++i) {
            PutU32(header, 76 + 4 * i,
                   i < fatCount ? out.FatSectors[i] : TBuiltCompoundFile::kFreeSector);
        }

        // The header comes first, so sector k lands at (k + 1) * ss, as SectorOffset expects.
        out.Bytes = std::move(header);
        for (const auto& sector : sectors) {
            out.Bytes.insert(out.Bytes.end(), sector.begin(), sector.end());
        }
        return out;
    }

private:
    struct TItem {
        std::string Name;
        std::vector<std::uint8_t> Data;
        bool Storage = false;
    };

    static void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    static void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    static void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) {
            out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    static std::u16string Upper(std::u16string s) {
        for (char16_t& c : s) {
            if (c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - u'a' + u'A');
            }
        }
        return s;
    }
    // Writes the name, name length, type, colour, start and size into one 128-byte entry; the link
    // fields are left untouched.
    static void WriteEntry(std::vector<std::uint8_t>& directory, std::size_t index,
                           const std::string& name, std::uint8_t type, std::uint32_t start,
                           std::uint64_t size) {
        const std::size_t at = index * 128;
        // Names are cut to 31 UTF-16 units. The length field counts bytes including the
        // terminator, so "Root Entry" (10 units) gives 22. The terminator is already zero because
        // the directory starts zeroed.
        const std::u16string wide = Utf8ToUtf16(name).substr(0, 31);
        for (std::size_t i = 0; i < wide.size(); ++i) {
            PutU16(directory, at + 2 * i, static_cast<std::uint16_t>(wide[i]));
        }
        PutU16(directory, at + 64, static_cast<std::uint16_t>(2 * (wide.size() + 1)));
        directory[at + 66] = type;
        directory[at + 67] = 1;  // black
        PutU32(directory, at + TBuiltCompoundFile::kStartAt, start);
        // The 64-bit size is split into two 32-bit halves, with the low half at kSizeAt.
        PutU32(directory, at + TBuiltCompoundFile::kSizeAt, static_cast<std::uint32_t>(size));
        PutU32(directory, at + TBuiltCompoundFile::kSizeAt + 4,
               static_cast<std::uint32_t>(size >> 32));
    }
    // Links order[begin, end) as a balanced tree; answers its root entry.
    static std::uint32_t Tree(std::vector<std::uint8_t>& directory,
                              const std::vector<std::uint32_t>& order, std::size_t begin,
                              std::size_t end) {
        // An empty range means no child, so the link is kNoStream.
        if (begin >= end) {
            return TBuiltCompoundFile::kNoStream;
        }
        // The middle element becomes the subtree root and the two halves go left and right, so
        // depths differ by at most one. For order [2, 3, 1], entry 3 is the root, with 2 on its
        // left and 1 on its right.
        const std::size_t mid = begin + (end - begin) / 2;
        const std::uint32_t id = order[mid];
        PutU32(directory, id * 128 + TBuiltCompoundFile::kLeftAt,
               Tree(directory, order, begin, mid));
        PutU32(directory, id * 128 + TBuiltCompoundFile::kRightAt,
               Tree(directory, order, mid + 1, end));
        return id;
    }

    int version_;
    std::uint32_t minFatSectors_ = 0;
    std::vector<TItem> items_;
};

}  // namespace tavrio::testing
