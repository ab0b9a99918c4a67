#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// A compound file held in memory (read-only): the container of an .xls workbook, read after the
// published format [MS-CFB], versions 3 (512-byte sectors) and 4 (4096-byte sectors).
//
// Every sector number, chain and directory link taken from the file is checked before use:
// chain walks visit each sector at most once, and nothing is allocated beyond what the file
// holds. Damage raises TException naming the file and what is wrong, e.g.
// "The file "x.xls" is damaged: the FAT chain of stream "Workbook" loops at sector 7".
// A stream whose directory size exceeds what its sector chain holds is damage, not a short
// stream: reading part of a workbook without a word would lose rows unnoticed.
class TCompoundFile {
public:
    // True when the bytes begin with the compound-file signature D0 CF 11 E0 A1 B1 1A E1.
    static bool IsCompoundFile(const std::uint8_t* data, std::size_t size);

    // Parses header, DIFAT, FAT, mini FAT and directory. fileName is for messages only.
    TCompoundFile(std::string fileName, std::vector<std::uint8_t> bytes);
    // The same over bytes that the caller keeps alive and unchanged while this object lives.
    TCompoundFile(std::string fileName, std::span<const std::uint8_t> bytes);
    TCompoundFile(TCompoundFile&&) = default;
    TCompoundFile(const TCompoundFile&) = delete;
    TCompoundFile& operator=(const TCompoundFile&) = delete;

    // Reads the file (read-only, no locking) and parses it; a missing file raises
    // "Cannot open file \"%s\". %s" with the system's reason.
    static TCompoundFile FromFile(const std::string& fileName);

    // Names (UTF-8) of the streams directly in the root storage, in directory order (the order
    // of their entries in the directory, not the order of the directory's search tree).
    std::vector<std::string> RootStreamNames() const;

    // Finds a root-storage stream by name, letter case ignored (a to z only); false when
    // absent. Of two streams whose names differ only in case, the first in directory order.
    // The size is the one the directory gives; ReadStream checks it against the sectors.
    bool FindStream(std::string_view name, std::uint64_t* size = nullptr) const;

    // The whole stream (regular or mini stream), its size bounded by what the file holds: a
    // stream that claims more bytes than its chain or the file holds raises TException. An
    // absent stream raises TException too.
    std::vector<std::uint8_t> ReadStream(std::string_view name) const;
    // The same checks and bytes as ReadStream, as a view: into the file's bytes when the
    // stream's sectors lie one after another there, else into `copy`, which then holds the
    // stream. The view lasts as long as both.
    std::span<const std::uint8_t> StreamBytes(std::string_view name,
                                              std::vector<std::uint8_t>& copy) const;

    const std::string& FileName() const { return FFileName; }

private:
    struct TEntry {
        std::string Name;  // UTF-8
        std::uint8_t Type = 0;
        std::uint32_t Left = 0;
        std::uint32_t Right = 0;
        std::uint32_t Child = 0;
        std::uint32_t Start = 0;
        std::uint64_t Size = 0;
    };

    void Parse();
    [[noreturn]] void Damaged(const std::string& what) const;
    std::uint64_t SectorOffset(std::uint32_t sector) const;
    // The bytes of a sector that must lie whole inside the file (FAT, DIFAT, mini FAT).
    const std::uint8_t* WholeSector(std::uint32_t sector, const char* what) const;
    // Follows a chain through `table` from `start`, collecting at most `wanted` sectors; stops
    // early at the end-of-chain mark or any other mark. `limit` is the count of addressable
    // sectors; `mini` selects the wording of messages, `what` names the chain's owner.
    std::vector<std::uint32_t> WalkChain(const std::vector<std::uint32_t>& table,
                                         std::uint32_t start, std::uint64_t wanted,
                                         std::uint32_t limit, bool mini,
                                         const std::string& what) const;
    void ReadHeader();
    void ReadFat();
    void ReadMiniFat();
    void ReadDirectory();
    void FindRootStreams();
    const TEntry* FindEntry(std::string_view name) const;
    std::uint64_t EntrySize(const TEntry& entry) const;

    std::string FFileName;
    std::vector<std::uint8_t> FOwned;  // the bytes when this object holds them itself
    std::span<const std::uint8_t> FBytes;
    std::uint32_t FSectorShift = 9;
    std::uint32_t FSectorSize = 512;
    std::uint32_t FSectorCount = 0;  // sectors after the header, the last one possibly cut short
    std::uint32_t FFatSectorCount = 0;
    std::uint32_t FFirstDirectorySector = 0;
    std::uint32_t FFirstMiniFatSector = 0;
    std::uint32_t FFirstDifatSector = 0;
    std::vector<std::uint32_t> FFat;
    std::vector<std::uint32_t> FMiniFat;
    std::vector<TEntry> FEntries;
    std::vector<std::uint32_t> FRootStreams;        // entry indexes, in directory order
    std::vector<std::uint32_t> FMiniStreamSectors;  // the root entry's chain
    std::uint64_t FMiniStreamSize = 0;  // what that chain holds of the root entry's size
};

}  // namespace tavrio
