/*
 * Stores every shared string in one byte buffer, each entry an offset plus a character count whose
 * top bit marks 16-bit little-endian characters. Entries are built piecewise with Begin, then Add8
 * or Add16, then End, in that order and one at a time, because Begin only records where the buffer
 * ends. AddText builds a whole entry in one call and reuses entries it added before. Reading
 * widens bytes to UTF-16 on demand, and AppendUtf8 fills a second buffer with each entry's UTF-8
 * form the first time it is asked for.
 */
#include "input/xls/SharedStrings.h"

#include <cstring>
#include <limits>

#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {

void TSST2::Clear() {
    FChars.clear();
    FChars.shrink_to_fit();
    FEntries.clear();
    FEntries.shrink_to_fit();
    FByText.clear();
    FUtf8Entries.clear();
    FUtf8Entries.shrink_to_fit();
    FUtf8.clear();
    FUtf8.shrink_to_fit();
    FStart = FCount = 0;
    FWide = false;
}

void TSST2::Reserve(std::size_t entries, std::size_t bytes) {
    FEntries.reserve(entries);
    FChars.reserve(bytes);
}

void TSST2::Begin(std::size_t expectedChars) {
    (void)expectedChars;
    FStart = FChars.size();
    FCount = 0;
    FWide = false;
}

void TSST2::Widen() {
    // Turns the 8-bit characters of the entry being built into 16-bit ones, in place.
    FChars.resize(FStart + 2 * FCount);
    // Works from the last character down, so each byte is read before the wider layout overwrites
    // it. With 3 characters, byte 2 moves to 4, byte 1 moves to 2, and byte 0 stays at 0.
    for (std::size_t i = FCount; i-- > 0;) {
        const std::uint8_t byte = FChars[FStart + i];
        FChars[FStart + 2 * i] = byte;
        FChars[FStart + 2 * i + 1] = 0;
    }
    FWide = true;
}

void TSST2::Add8(std::span<const std::uint8_t> bytes) {
    if (!FWide) {
        FChars.insert(FChars.end(), bytes.begin(), bytes.end());
    } else {
        // Once the entry is wide, later 8-bit pieces are stored as pairs with a zero high byte.
        const std::size_t at = FChars.size();
        FChars.resize(at + 2 * bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            FChars[at + 2 * i] = bytes[i];
            FChars[at + 2 * i + 1] = 0;
        }
    }
    FCount += bytes.size();
}

void TSST2::Add16(std::span<const std::uint8_t> pairs) {
    if (!FWide) {
        Widen();
    }
    // An odd trailing byte is dropped, and the count grows by whole pairs only: 5 bytes add 4
    // bytes and 2 characters.
    FChars.insert(FChars.end(), pairs.begin(), pairs.begin() + (pairs.size() & ~std::size_t{1}));
    FCount += pairs.size() / 2;
}

std::uint32_t TSST2::End() {
    // Offsets and counts are stored in 32 bits, so a buffer or entry list past that range raises
    // instead of truncating.
    if (FChars.size() > std::numeric_limits<std::uint32_t>::max() ||
        FEntries.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw TException("The workbook holds more text than can be read");
    }
    FEntries.push_back(Entry{static_cast<std::uint32_t>(FStart),
                             static_cast<std::uint32_t>(FCount) | (FWide ? kWide : 0)});
    return static_cast<std::uint32_t>(FEntries.size() - 1);
}

std::uint32_t TSST2::AddText(std::u16string_view text) {
    // Only texts added through AddText are found here, since Begin and End never fill FByText. An
    // SST string with the same text therefore does not stop a new entry.
    auto found = FByText.find(std::u16string(text));
    if (found != FByText.end()) {
        return found->second;
    }
    // The text stays 8-bit when every unit is at most 0xFF. One wider unit stores the whole entry
    // at two bytes per character, low byte first.
    bool narrow = true;
    for (char16_t c : text) {
        if (c > 0xFF) {
            narrow = false;
            break;
        }
    }
    // Begin resets FCount and FWide, so both are set after the characters are written.
    Begin(text.size());
    if (narrow) {
        const std::size_t at = FChars.size();
        FChars.resize(at + text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            FChars[at + i] = static_cast<std::uint8_t>(text[i]);
        }
        FCount = text.size();
    } else {
        FWide = true;
        const std::size_t at = FChars.size();
        FChars.resize(at + 2 * text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            FChars[at + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
            FChars[at + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
        }
        FCount = text.size();
    }
    const std::uint32_t index = End();
    FByText.emplace(std::u16string(text), index);
    return index;
}

void TSST2::AppendText(std::uint32_t index, std::u16string& out) const {
    // The index must be below Count().
    const Entry& entry = FEntries[index];
    const std::size_t length = entry.Length & kLengthMask;
    const std::uint8_t* p = FChars.data() + entry.Offset;
    const std::size_t at = out.size();
    out.resize(at + length);
    char16_t* dest = out.data() + at;
    if ((entry.Length & kWide) != 0) {
        for (std::size_t i = 0; i < length; ++i) {
            dest[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        }
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            dest[i] = p[i];
        }
    }
}

void TSST2::AppendUtf8(std::uint32_t index, std::string& out) const {
    const Entry& entry = FEntries[index];
    const std::size_t length = entry.Length & kLengthMask;
    const std::uint8_t* p = FChars.data() + entry.Offset;
    // The cache is grown to the current entry count on demand, so entries added after earlier
    // requests still get slots.
    if (FUtf8Entries.size() <= index) {
        FUtf8Entries.resize(FEntries.size());
    }
    Utf8Entry& cached = FUtf8Entries[index];
    if (cached.Offset == kUnknown) {
        // Only 8-bit entries whose bytes are all under 0x80 are appended straight from FChars.
        // Wide entries are always converted.
        bool ascii = (entry.Length & kWide) == 0;
        for (std::size_t i = 0; ascii && i < length; ++i) {
            ascii = p[i] < 0x80;
        }
        if (ascii) {
            cached.Offset = kAscii;
        } else {
            const std::size_t at = FUtf8.size();
            if ((entry.Length & kWide) != 0) {
                std::u16string text;
                AppendText(index, text);
                AppendUtf16AsUtf8(FUtf8, text);
            } else {
                AppendLatin1AsUtf8(FUtf8, std::span<const std::uint8_t>(p, length));
            }
            // kAscii and kUnknown sit at the top of the 32-bit range, so an offset that reaches
            // them could not be told apart from a marker. The text is then taken back out of FUtf8
            // and the entry stays kUnknown.
            if (FUtf8.size() >= kAscii) {
                // Beyond what an offset can hold: this entry is converted every time.
                const std::string converted = FUtf8.substr(at);
                FUtf8.resize(at);
                out += converted;
                return;
            }
            cached.Offset = static_cast<std::uint32_t>(at);
            cached.Length = static_cast<std::uint32_t>(FUtf8.size() - at);
        }
    }
    if (cached.Offset == kAscii) {
        out.append(reinterpret_cast<const char*>(p), length);
    } else {
        out.append(FUtf8, cached.Offset, cached.Length);
    }
}

std::u16string TSST2::Text(std::uint32_t index) const {
    std::u16string out;
    AppendText(index, out);
    return out;
}

}  // namespace tavrio
