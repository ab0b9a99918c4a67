/*
 * Parses a compound file held in memory into its FAT, mini FAT and directory, then serves the
 * streams of the root storage by name. Construction runs Parse, whose steps must go in order,
 * because each step reads fields the step before it set: the signature check, then the header, the
 * DIFAT and FAT, the mini FAT, the directory with the mini stream, and finally the list of root
 * streams. Every chain is followed through WalkChain, which bounds each sector number and rejects
 * loops. Any damage goes through Damaged, which throws TException. StreamBytes reads streams under
 * 4096 bytes from the mini stream and larger ones from regular sectors, returning a view into the
 * file when the sectors are consecutive and a copy otherwise.
 */
#include "input/xls/CompoundFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/Exception.h"
#include "platform/FileBytes.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// [MS-CFB] 2.1: sector numbers above kMaxRegularSector are marks, not sectors.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
// Marks an absent sibling or child link in a directory entry; FindRootStreams skips it rather than
// treating it as an index.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// [MS-CFB] 2.2 header: fields at these offsets of the first 512 bytes.
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kMajorVersionAt = 26;
constexpr std::size_t kSectorShiftAt = 30;
constexpr std::size_t kMiniSectorShiftAt = 32;
constexpr std::size_t kFatSectorCountAt = 44;
constexpr std::size_t kFirstDirectorySectorAt = 48;
constexpr std::size_t kFirstMiniFatSectorAt = 60;
constexpr std::size_t kFirstDifatSectorAt = 68;
constexpr std::size_t kDifatAt = 76;
// 109 four-byte entries starting at offset 76 fill the header exactly: 76 + 436 = 512.
constexpr std::uint32_t kHeaderDifatEntries = 109;

// Streams shorter than this live in the mini stream, in 64-byte mini sectors.
constexpr std::uint64_t kMiniStreamCutoff = 4096;
// ReadHeader rejects any other mini sector shift, so the rest of the code can rely on a fixed
// 64-byte mini sector.
constexpr std::uint32_t kMiniSectorShift = 6;
constexpr std::uint32_t kMiniSectorSize = 1u << kMiniSectorShift;

// [MS-CFB] 2.6.1 directory entry: 128 bytes.
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kNameAt = 0;
constexpr std::size_t kNameLengthAt = 64;
constexpr std::size_t kTypeAt = 66;
constexpr std::size_t kLeftAt = 68;
constexpr std::size_t kRightAt = 72;
constexpr std::size_t kChildAt = 76;
constexpr std::size_t kStartAt = 116;
constexpr std::size_t kSizeAt = 120;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

// Little-endian reads; the caller must make sure that 2, 4 or 8 bytes are readable at p.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t U64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only A to Z fold; every other byte, including the bytes of multibyte UTF-8, must match exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The entry name: UTF-16LE of at most 31 characters and a terminating zero. The length field
// counts bytes with the terminator; a length out of range falls back to the terminator alone.
std::string EntryName(const std::uint8_t* entry) {
    // A length of 10 bytes gives 4 units, which is 5 minus the terminator. A zero, odd or over-64
    // length reads up to 31 units instead, stopping at the first zero unit, so the read never
    // leaves the 64-byte name field.
    const std::uint16_t lengthBytes = U16(entry + kNameLengthAt);
    std::size_t units = 31;
    if (lengthBytes >= 2 && lengthBytes <= 64 && lengthBytes % 2 == 0) {
        units = lengthBytes / 2 - 1;
    }
    std::u16string name;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = static_cast<char16_t>(U16(entry + kNameAt + 2 * i));
        if (unit == 0) {
            break;
        }
        name.push_back(unit);
    }
    return Utf16ToUtf8(name);
}

// Rounds up: CeilDiv(513, 512) = 2, CeilDiv(512, 512) = 1, CeilDiv(0, 512) = 0. The divisor must
// not be zero.
std::uint64_t CeilDiv(std::uint64_t value, std::uint64_t divisor) {
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

}  // namespace

bool TCompoundFile::IsCompoundFile(const std::uint8_t* data, std::size_t size) {
    return data != nullptr && size >= sizeof(kSignature) &&
           std::memcmp(data, kSignature, sizeof(kSignature)) == 0;
}

// FOwned is declared before FBytes, so it is already filled when FBytes is set to view its buffer.
TCompoundFile::TCompoundFile(std::string fileName, std::vector<std::uint8_t> bytes)
    : FFileName(std::move(fileName)), FOwned(std::move(bytes)), FBytes(FOwned) {
    Parse();
}

TCompoundFile::TCompoundFile(std::string fileName, std::span<const std::uint8_t> bytes)
    : FFileName(std::move(fileName)), FBytes(bytes) {
    Parse();
}

void TCompoundFile::Parse() {
    if (!IsCompoundFile(FBytes.data(), FBytes.size())) {
        throw TException(Format("The file \"%s\" is not a compound file", FFileName.c_str()));
    }
    ReadHeader();
    ReadFat();
    ReadMiniFat();
    ReadDirectory();
    FindRootStreams();
}

TCompoundFile TCompoundFile::FromFile(const std::string& fileName) {
    // The bytes are copied because the view that file provides ends with this function; the object
    // then owns what it parses.
    const TFileBytes file(fileName);
    const auto bytes = file.Bytes();
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    if (!file.Intact()) {
        throw TException(
            Format("The file \"%s\" changed while it was being read", fileName.c_str()));
    }
    return TCompoundFile(fileName, std::move(copy));
}

// Marked noreturn; callers go on to use values, such as offsets, that they have only just
// rejected, relying on this never returning.
void TCompoundFile::Damaged(const std::string& what) const {
    throw TException(Format("The file \"%s\" is damaged: %s", FFileName.c_str(), what.c_str()));
}

std::uint64_t TCompoundFile::SectorOffset(std::uint32_t sector) const {
    // Sector numbering starts after the header sector. With 512-byte sectors, sector 0 is at 512
    // and sector 3 is at 2048; with 4096-byte sectors, sector 0 is at 4096.
    return (static_cast<std::uint64_t>(sector) + 1) << FSectorShift;
}

const std::uint8_t* TCompoundFile::WholeSector(std::uint32_t sector, const char* what) const {
    // The count is checked first, and the offset is computed in 64 bits, so the addition below
    // cannot wrap.
    if (sector >= FSectorCount) {
        Damaged(Format("%s sector %u lies beyond the %u sectors of the file", what, sector,
                       FSectorCount));
    }
    const std::uint64_t offset = SectorOffset(sector);
    if (offset + FSectorSize > FBytes.size()) {
        Damaged(Format("the file ends inside %s sector %u", what, sector));
    }
    return FBytes.data() + offset;
}

void TCompoundFile::ReadHeader() {
    if (FBytes.size() < kHeaderSize) {
        Damaged("the file ends inside its header");
    }
    const std::uint8_t* h = FBytes.data();
    const std::uint16_t version = U16(h + kMajorVersionAt);
    const std::uint16_t shift = U16(h + kSectorShiftAt);
    if ((version != 3 && version != 4) || (shift != 9 && shift != 12)) {
        Damaged(Format("unsupported version %u with sector shift %u", version, shift));
    }
    if (U16(h + kMiniSectorShiftAt) != kMiniSectorShift) {
        Damaged(Format("unsupported mini sector shift %u", U16(h + kMiniSectorShiftAt)));
    }
    FSectorShift = shift;
    FSectorSize = 1u << shift;
    // The header takes the whole first sector (4096 bytes in version 4).
    const std::uint64_t afterHeader = FBytes.size() > FSectorSize ? FBytes.size() - FSectorSize : 0;
    const std::uint64_t count = CeilDiv(afterHeader, FSectorSize);
    // The cap keeps the count within 32 bits and makes every countable sector number a regular one
    // rather than a mark.
    FSectorCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(count, static_cast<std::uint64_t>(kMaxRegularSector) + 1));
    FFatSectorCount = U32(h + kFatSectorCountAt);
    FFirstDirectorySector = U32(h + kFirstDirectorySectorAt);
    FFirstMiniFatSector = U32(h + kFirstMiniFatSectorAt);
    FFirstDifatSector = U32(h + kFirstDifatSectorAt);
}

void TCompoundFile::ReadFat() {
    // Checked before anything is reserved, so the FAT's allocation is bounded by the file's size.
    if (FFatSectorCount > FSectorCount) {
        Damaged(Format("the header lists %u FAT sectors but the file holds only %u sectors",
                       FFatSectorCount, FSectorCount));
    }
    // The DIFAT: 109 FAT sector numbers in the header, then a chain of DIFAT sectors whose last
    // word links to the next one.
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(FFatSectorCount);
    // The header's entries are used first, and only as many as the FAT sector count needs.
    for (std::uint32_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < FFatSectorCount; ++i) {
        fatSectors.push_back(U32(FBytes.data() + kDifatAt + 4 * i));
    }
    // The last word of each DIFAT sector is the link to the next one, leaving 127 entries in a
    // 512-byte sector and 1023 in a 4096-byte sector.
    const std::uint32_t perDifatSector = FSectorSize / 4 - 1;
    std::vector<bool> visited(FSectorCount, false);
    std::uint32_t difat = FFirstDifatSector;
    while (fatSectors.size() < FFatSectorCount) {
        // Reaching a mark while FAT sectors are still missing means the chain ended early.
        if (difat > kMaxRegularSector) {
            Damaged(Format("the DIFAT ends after %zu of the %u FAT sectors", fatSectors.size(),
                           FFatSectorCount));
        }
        const std::uint8_t* p = WholeSector(difat, "DIFAT");
        // WholeSector has already checked that difat is below FSectorCount, so indexing visited
        // here is in range.
        if (visited[difat]) {
            Damaged(Format("the DIFAT chain loops at sector %u", difat));
        }
        visited[difat] = true;
        for (std::uint32_t i = 0; i < perDifatSector && fatSectors.size() < FFatSectorCount; ++i) {
            fatSectors.push_back(U32(p + 4 * i));
        }
        difat = U32(p + 4 * perDifatSector);
    }

    const std::uint32_t perSector = FSectorSize / 4;
    // FFat covers FFatSectorCount times perSector sector numbers; a chain that reaches past this
    // is caught by the table-size check in WalkChain.
    FFat.reserve(static_cast<std::size_t>(FFatSectorCount) * perSector);
    for (std::size_t i = 0; i < fatSectors.size(); ++i) {
        // A mark among the listed numbers means the DIFAT holds fewer real FAT sectors than the
        // header counts.
        if (fatSectors[i] > kMaxRegularSector) {
            Damaged(Format("the DIFAT ends after %zu of the %u FAT sectors", i, FFatSectorCount));
        }
        const std::uint8_t* p = WholeSector(fatSectors[i], "FAT");
        for (std::uint32_t k = 0; k < perSector; ++k) {
            FFat.push_back(U32(p + 4 * k));
        }
    }
}

// Returns a chain shorter than wanted when it meets a mark; callers that need an exact length
// compare the size themselves. A start that is already a mark, such as kNoStream, gives an empty
// chain.
std::vector<std::uint32_t> TCompoundFile::WalkChain(const std::vector<std::uint32_t>& table,
                                                    std::uint32_t start, std::uint64_t wanted,
                                                    std::uint32_t limit, bool mini,
                                                    const std::string& what) const {
    const char* tableName = mini ? "mini FAT" : "FAT";
    const char* unit = mini ? "mini sector" : "sector";
    std::vector<std::uint32_t> chain;
    std::vector<bool> visited(limit, false);
    std::uint32_t sector = start;
    while (chain.size() < wanted && sector <= kMaxRegularSector) {
        // Checked before visited is indexed; limit is also the size of visited.
        if (sector >= limit) {
            Damaged(Format("the %s chain of %s points to %s %u, beyond the %u %ss %s", tableName,
                           what.c_str(), unit, sector, limit, unit,
                           mini ? "of the mini stream" : "of the file"));
        }
        if (visited[sector]) {
            Damaged(
                Format("the %s chain of %s loops at %s %u", tableName, what.c_str(), unit, sector));
        }
        visited[sector] = true;
        chain.push_back(sector);
        // Stopping before the table lookup means the last sector a caller wants needs no FAT entry
        // of its own.
        if (chain.size() == wanted) {
            break;
        }
        if (sector >= table.size()) {
            Damaged(Format("the %s chain of %s reaches %s %u, which the %s does not cover",
                           tableName, what.c_str(), unit, sector, tableName));
        }
        sector = table[sector];
    }
    return chain;
}

void TCompoundFile::ReadMiniFat() {
    const std::vector<std::uint32_t> chain =
        WalkChain(FFat, FFirstMiniFatSector, std::numeric_limits<std::uint64_t>::max(),
                  FSectorCount, false, "the mini FAT");
    const std::uint32_t perSector = FSectorSize / 4;
    // The mini FAT stays empty when its first sector number is a mark.
    FMiniFat.reserve(chain.size() * perSector);
    for (const std::uint32_t sector : chain) {
        const std::uint8_t* p = WholeSector(sector, "mini FAT");
        for (std::uint32_t k = 0; k < perSector; ++k) {
            FMiniFat.push_back(U32(p + 4 * k));
        }
    }
}

void TCompoundFile::ReadDirectory() {
    const std::vector<std::uint32_t> chain =
        WalkChain(FFat, FFirstDirectorySector, std::numeric_limits<std::uint64_t>::max(),
                  FSectorCount, false, "the directory");
    // The last sector of a file may be cut short; the entries it holds whole still count.
    for (const std::uint32_t sector : chain) {
        const std::uint64_t offset = SectorOffset(sector);
        // Directory sectors are not read through WholeSector, so a cut-short last sector is
        // allowed. With 512-byte sectors in a 1500-byte file, sector 1 starts at 1024, leaving 476
        // bytes, which hold 3 whole entries.
        const std::uint64_t available =
            offset < FBytes.size() ? std::min<std::uint64_t>(FSectorSize, FBytes.size() - offset)
                                   : 0;
        for (std::uint64_t at = 0; at + kEntrySize <= available; at += kEntrySize) {
            const std::uint8_t* p = FBytes.data() + offset + at;
            TEntry entry;
            entry.Type = p[kTypeAt];
            entry.Left = U32(p + kLeftAt);
            entry.Right = U32(p + kRightAt);
            entry.Child = U32(p + kChildAt);
            entry.Start = U32(p + kStartAt);
            entry.Size = U64(p + kSizeAt);
            // Entries of other types keep an empty Name.
            if (entry.Type == kStreamEntry || entry.Type == kRootEntry) {
                entry.Name = EntryName(p);
            }
            FEntries.push_back(std::move(entry));
        }
    }
    // Entry 0 must be the root; FindRootStreams and the mini stream code below index it without
    // another check.
    if (FEntries.empty() || FEntries[0].Type != kRootEntry) {
        Damaged("the directory has no root entry");
    }

    // The mini stream is the root entry's chain. A chain shorter than the root entry claims
    // limits the mini stream to what it holds; reading a stream beyond that is damage.
    const TEntry& root = FEntries[0];
    const std::uint64_t rootSize = EntrySize(root);
    // Asks for just the sectors that the root size needs: a root size of 1000 with 512-byte
    // sectors wants 2. The chain may come back shorter, and FMiniStreamSize then shrinks to what
    // it holds.
    FMiniStreamSectors = WalkChain(FFat, root.Start, CeilDiv(rootSize, FSectorSize), FSectorCount,
                                   false, "the mini stream");
    FMiniStreamSize = std::min<std::uint64_t>(
        rootSize, static_cast<std::uint64_t>(FMiniStreamSectors.size()) * FSectorSize);
}

void TCompoundFile::FindRootStreams() {
    // The root's children form a search tree of left and right siblings; each entry is visited
    // at most once, so a damaged tree cannot loop.
    std::vector<bool> member(FEntries.size(), false);
    std::vector<bool> visited(FEntries.size(), false);
    // The root is marked as visited first, so a link back to entry 0 is reported as a loop.
    visited[0] = true;
    std::vector<std::uint32_t> pending{FEntries[0].Child};
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == kNoStream) {
            continue;
        }
        if (id >= FEntries.size()) {
            Damaged(Format("the directory refers to entry %u but holds only %zu entries", id,
                           FEntries.size()));
        }
        if (visited[id]) {
            Damaged(Format("the directory tree loops at entry %u", id));
        }
        visited[id] = true;
        member[id] = true;
        // The order of the pushes only sets the order of the walk; FRootStreams is built by the
        // index scan below, which gives directory order.
        pending.push_back(FEntries[id].Right);
        pending.push_back(FEntries[id].Left);
    }
    for (std::uint32_t id = 0; id < FEntries.size(); ++id) {
        if (member[id] && FEntries[id].Type == kStreamEntry) {
            FRootStreams.push_back(id);
        }
    }
}

std::uint64_t TCompoundFile::EntrySize(const TEntry& entry) const {
    // Some writers of version 3 files leave garbage in the high half of the size; version 3
    // sizes never exceed 32 bits.
    return FSectorShift == 9 ? (entry.Size & 0xFFFFFFFFu) : entry.Size;
}

const TCompoundFile::TEntry* TCompoundFile::FindEntry(std::string_view name) const {
    // A linear scan in directory order, so the first case-insensitive match wins.
    for (const std::uint32_t id : FRootStreams) {
        if (SameNameIgnoringCase(FEntries[id].Name, name)) {
            return &FEntries[id];
        }
    }
    return nullptr;
}

std::vector<std::string> TCompoundFile::RootStreamNames() const {
    std::vector<std::string> names;
    names.reserve(FRootStreams.size());
    for (const std::uint32_t id : FRootStreams) {
        names.push_back(FEntries[id].Name);
    }
    return names;
}

bool TCompoundFile::FindStream(std::string_view name, std::uint64_t* size) const {
    const TEntry* entry = FindEntry(name);
    // size is written only when the stream exists and the caller passed somewhere to put it.
    if (entry != nullptr && size != nullptr) {
        *size = EntrySize(*entry);
    }
    return entry != nullptr;
}

std::vector<std::uint8_t> TCompoundFile::ReadStream(std::string_view name) const {
    std::vector<std::uint8_t> copy;
    const std::span<const std::uint8_t> bytes = StreamBytes(name, copy);
    // Equal pointers mean StreamBytes already filled copy; otherwise the view points into the
    // file's bytes and must be copied out.
    if (bytes.data() != copy.data()) {
        copy.assign(bytes.begin(), bytes.end());
    }
    return copy;
}

std::span<const std::uint8_t> TCompoundFile::StreamBytes(std::string_view name,
                                                         std::vector<std::uint8_t>& copy) const {
    const TEntry* entry = FindEntry(name);
    if (entry == nullptr) {
        throw TException(Format("The file \"%s\" holds no stream \"%.*s\"", FFileName.c_str(),
                                static_cast<int>(name.size()), name.data()));
    }
    const std::string what = "stream \"" + entry->Name + "\"";
    const std::uint64_t size = EntrySize(*entry);
    copy.clear();
    // An empty stream returns at once, without looking at its start sector.
    if (size == 0) {
        return {};
    }
    if (size < kMiniStreamCutoff) {
        const std::uint64_t miniSectors = CeilDiv(FMiniStreamSize, kMiniSectorSize);
        // The mini sectors the mini stream can hold: an FMiniStreamSize of 1000 gives
        // CeilDiv(1000, 64) = 16.
        const auto limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            miniSectors, static_cast<std::uint64_t>(kMaxRegularSector) + 1));
        // A 100-byte stream wants CeilDiv(100, 64) = 2 mini sectors.
        const std::uint64_t wanted = CeilDiv(size, kMiniSectorSize);
        const std::vector<std::uint32_t> chain =
            WalkChain(FMiniFat, entry->Start, wanted, limit, true, what);
        if (chain.size() < wanted) {
            Damaged(Format("%s claims %llu bytes but its mini sector chain holds only %llu",
                           what.c_str(), static_cast<unsigned long long>(size),
                           static_cast<unsigned long long>(chain.size()) * kMiniSectorSize));
        }
        copy.reserve(static_cast<std::size_t>(size));
        for (std::size_t i = 0; i < chain.size(); ++i) {
            // Mini sector n lies at byte n * 64 of the mini stream. For a 100-byte stream, the
            // second piece is 100 - 64 = 36 bytes.
            const std::uint64_t at = static_cast<std::uint64_t>(chain[i]) << kMiniSectorShift;
            const std::uint64_t count =
                std::min<std::uint64_t>(kMiniSectorSize, size - i * kMiniSectorSize);
            // Because FMiniStreamSize never exceeds the mini stream's sectors times FSectorSize,
            // passing this check also keeps the index into FMiniStreamSectors below in range.
            if (at + count > FMiniStreamSize) {
                Damaged(Format("%s runs past the end of the mini stream at mini sector %u",
                               what.c_str(), chain[i]));
            }
            // Mini sectors never straddle sectors: the sector size is a multiple of 64.
            const std::uint32_t sector = FMiniStreamSectors[at >> FSectorShift];
            // With 512-byte sectors, at = 640 picks FMiniStreamSectors[1] and the byte 128 within
            // that sector.
            const std::uint64_t offset = SectorOffset(sector) + (at & (FSectorSize - 1));
            if (offset + count > FBytes.size()) {
                Damaged(Format("the file ends inside %s (sector %u)", what.c_str(), sector));
            }
            copy.insert(copy.end(), FBytes.data() + offset, FBytes.data() + offset + count);
        }
        return copy;
    }

    const std::uint64_t wanted = CeilDiv(size, FSectorSize);
    // A chain cannot hold more distinct sectors than the file has, so an oversized claim is
    // rejected here before any walk.
    if (wanted > FSectorCount) {
        Damaged(Format("%s claims %llu bytes, more than the whole file holds", what.c_str(),
                       static_cast<unsigned long long>(size)));
    }
    const std::vector<std::uint32_t> chain =
        WalkChain(FFat, entry->Start, wanted, FSectorCount, false, what);
    if (chain.size() < wanted) {
        Damaged(Format("%s claims %llu bytes but its sector chain holds only %llu", what.c_str(),
                       static_cast<unsigned long long>(size),
                       static_cast<unsigned long long>(chain.size()) * FSectorSize));
    }
    // Sectors that lie one after another in the file are the stream as it is: no copy.
    bool adjacent = true;
    // Consecutive means chain[i] == chain[0] + i; chain[0] exists because size > 0 makes wanted at
    // least 1.
    for (std::size_t i = 1; i < chain.size() && adjacent; ++i) {
        adjacent = chain[i] == chain[0] + i;
    }
    const std::uint64_t first = SectorOffset(chain[0]);
    // Even when the sectors are adjacent, a cut-short last sector fails this bound, and the copy
    // loop below then reports where the file ends.
    if (adjacent && first + size <= FBytes.size()) {
        return FBytes.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(size));
    }
    copy.reserve(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::uint64_t offset = SectorOffset(chain[i]);
        // A 1300-byte stream in 512-byte sectors takes 512, 512 and then 276 bytes.
        const std::uint64_t count = std::min<std::uint64_t>(
            FSectorSize, size - static_cast<std::uint64_t>(i) * FSectorSize);
        if (offset + count > FBytes.size()) {
            Damaged(Format("the file ends inside %s (sector %u)", what.c_str(), chain[i]));
        }
        copy.insert(copy.end(), FBytes.data() + offset, FBytes.data() + offset + count);
    }
    return copy;
}

}  // namespace tavrio
