#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrio {

// The shared string table of a workbook: the SST's strings in record order, then the texts of
// LABEL, RSTRING and formula-result records, which join it (equal texts share one entry).
// Entries keep their 8-bit form (code unit = byte) when every character fits, and are widened
// to UTF-16 only when a cell's text is asked for. All characters live in one buffer, so an
// entry costs 8 bytes beyond its characters.
class TSST2 {
public:
    void Clear();
    std::uint32_t Count() const { return static_cast<std::uint32_t>(FEntries.size()); }
    bool Contains(std::uint32_t index) const { return index < FEntries.size(); }

    // Building one entry from pieces: Begin, any number of Add8/Add16 (a wide piece turns the
    // whole entry wide, widening what came before), End. Answers the new entry's index.
    void Begin(std::size_t expectedChars);
    void Add8(std::span<const std::uint8_t> bytes);
    void Add16(std::span<const std::uint8_t> littleEndianPairs);
    std::uint32_t End();

    // Adds a text as a new entry, or answers the entry that already holds the same text.
    std::uint32_t AddText(std::u16string_view text);

    std::u16string Text(std::uint32_t index) const;
    void AppendText(std::uint32_t index, std::u16string& out) const;
    // Appends the entry's text as UTF-8. Each entry is converted once, when first asked for;
    // an entry of ASCII characters alone needs no conversion and is appended as it is stored.
    void AppendUtf8(std::uint32_t index, std::string& out) const;
    std::size_t Length(std::uint32_t index) const { return FEntries[index].Length & kLengthMask; }

    void Reserve(std::size_t entries, std::size_t bytes);

private:
    static constexpr std::uint32_t kWide = 0x80000000u;
    static constexpr std::uint32_t kLengthMask = 0x7FFFFFFFu;
    struct Entry {
        std::uint32_t Offset;
        std::uint32_t Length;  // characters, with kWide when they are 16-bit
    };
    void Widen();

    std::vector<std::uint8_t> FChars;
    std::vector<Entry> FEntries;
    // The entry being built.
    std::size_t FStart = 0;
    std::size_t FCount = 0;
    bool FWide = false;
    // Index of the texts added with AddText, made on first use.
    std::unordered_map<std::u16string, std::uint32_t> FByText;
    // UTF-8 forms by entry, made as they are asked for: where each lies in FUtf8, kAscii when
    // the entry's own bytes are its UTF-8 form, kUnknown before the first request.
    static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
    static constexpr std::uint32_t kAscii = 0xFFFFFFFEu;
    struct Utf8Entry {
        std::uint32_t Offset = kUnknown;
        std::uint32_t Length = 0;
    };
    mutable std::vector<Utf8Entry> FUtf8Entries;
    mutable std::string FUtf8;
};

}  // namespace tavrio
