#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// The number-format list of a workbook: (format index, format string, usage count), kept in
// index order. It starts with the 59 built-in formats (indexes 0 to 58, usage count -1);
// FORMAT records replace them or add custom ones.
class TNumberFormats {
public:
    TNumberFormats() { Reset(); }

    // Back to the built-in formats alone.
    void Reset();
    // A FORMAT record: replaces the string of an existing index or adds an entry.
    void Define(std::uint16_t index, std::u16string text);
    // The format string of an index, or null when the list has none.
    const std::u16string* Find(std::uint16_t index) const;
    // Counts one more XF that uses an index; false when the list has no such index.
    bool Use(std::uint16_t index);
    // Whether a FORMAT record defined the index (not only the built-in table).
    bool Defined(std::uint16_t index) const;
    std::size_t Count() const { return FEntries.size(); }

private:
    struct Entry {
        std::int32_t UsageCount;
        std::u16string Text;
    };
    std::map<std::uint16_t, Entry> FEntries;
};

// One extended format (XF): of its fields only the font index and the number-format index
// (ifmt) matter to the text of a cell.
struct TCellFormat {
    std::uint16_t Font = 0;
    std::uint16_t FormatIndex = 0;
};

// The XF list of a workbook, indexed from 0 in record order.
using TCellFormats = std::vector<TCellFormat>;

}  // namespace tavrio
