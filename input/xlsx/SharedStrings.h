#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

class TPackageArchive;

// The shared string table of a workbook package: one wide text per entry, the runs of rich
// text joined and phonetic guides left out. All texts live in one pool.
class TSharedStrings {
public:
    // Reads the part, replacing what the table held; with `maxCount`, only its first entries.
    void Read(const TPackageArchive& archive, std::string_view partName,
              std::size_t maxCount = SIZE_MAX);
    void Clear();

    std::size_t Count() const { return FEnds.size(); }
    // Entry `index` (below Count()).
    std::u16string_view At(std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : FEnds[index - 1];
        return std::u16string_view(FPool).substr(begin, FEnds[index] - begin);
    }
    void Append(std::u16string_view text);

private:
    std::u16string FPool;
    std::vector<std::size_t> FEnds;
};

}  // namespace tavrio
