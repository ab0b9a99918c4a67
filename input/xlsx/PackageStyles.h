#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrio {

class TPackageArchive;

// What the styles part of a package says about number formats: the workbook's own format
// strings by format id, and the format id of each cell format (the cells' style index).
class TPackageStyles {
public:
    void Read(const TPackageArchive& archive, std::string_view partName);
    void Clear();

    // The format id of a cell's style index; 0 (General) for an index the part does not hold.
    std::uint32_t FormatIdOf(std::uint32_t styleIndex) const {
        return styleIndex < FCellFormats.size() ? FCellFormats[styleIndex] : 0;
    }
    // The workbook's own format string for an id, or nullptr.
    const std::u16string* CustomFormat(std::uint32_t formatId) const {
        auto it = FFormats.find(formatId);
        return it == FFormats.end() ? nullptr : &it->second;
    }
    std::size_t CellFormatCount() const { return FCellFormats.size(); }

private:
    friend class TStylesHandler;
    std::unordered_map<std::uint32_t, std::u16string> FFormats;
    std::vector<std::uint32_t> FCellFormats;
};

}  // namespace tavrio
