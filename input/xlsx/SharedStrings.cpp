#include "input/xlsx/SharedStrings.h"

#include <algorithm>
#include <cstdint>

#include "input/xlsx/PackageArchive.h"
#include "input/xlsx/PackageText.h"
#include "input/xlsx/XmlPart.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

// <sst><si><t>text</t></si><si><r><rPr/><t>rich</t></r><rPh><t>guide</t></rPh></si></sst>
class TSharedStringsHandler : public TXmlHandler {
public:
    TSharedStringsHandler(const TPackageArchive& archive, std::string_view partName,
                          TSharedStrings& table, std::size_t maxCount)
        : FArchive(archive), FPartName(partName), FTable(table), FMaxCount(maxCount) {}

    void StartElement(std::string_view name, const char**) override {
        if (name == "si") {
            FInItem = true;
            FText.clear();
        } else if (name == "t") {
            FInText = FInItem && FPhonetic == 0;
        } else if (name == "rPh") {
            ++FPhonetic;
        }
    }
    void EndElement(std::string_view name) override {
        if (name == "t") {
            FInText = false;
        } else if (name == "rPh") {
            if (FPhonetic > 0) {
                --FPhonetic;
            }
        } else if (name == "si" && FInItem) {
            FWide.clear();
            AppendPackageText(FWide, FText);
            FTable.Append(FWide);
            FInItem = false;
            if (FTable.Count() >= FMaxCount) {
                throw TXmlPartEnough{};
            }
        }
    }
    void Text(std::string_view text) override {
        if (!FInText) {
            return;
        }
        if (FText.size() + text.size() > kMaxCellTextBytes) {
            FArchive.Fail(FPartName, Format("shared string %zu is longer than %zu bytes",
                                            FTable.Count() + 1, kMaxCellTextBytes));
        }
        FText += text;
    }

private:
    const TPackageArchive& FArchive;
    std::string_view FPartName;
    TSharedStrings& FTable;
    std::size_t FMaxCount;
    std::string FText;
    std::u16string FWide;
    bool FInItem = false;
    bool FInText = false;
    int FPhonetic = 0;
};

}  // namespace

void TSharedStrings::Clear() {
    FPool.clear();
    FEnds.clear();
}

void TSharedStrings::Append(std::u16string_view text) {
    FPool += text;
    FEnds.push_back(FPool.size());
}

void TSharedStrings::Read(const TPackageArchive& archive, std::string_view partName,
                          std::size_t maxCount) {
    Clear();
    if (maxCount == 0) {
        return;
    }
    // The texts take at most one UTF-16 unit per byte of the part: room for that many (as the
    // zip directory claims them, up to a bound) saves copying the table at each growth. Pages
    // of the room left unused are never touched.
    constexpr std::uint64_t MaxReservedUnits = 32u << 20;
    FPool.reserve(static_cast<std::size_t>(
        std::min(archive.ClaimedSize(partName), MaxReservedUnits)));
    TSharedStringsHandler handler(archive, partName, *this, maxCount);
    ParseXmlPart(archive, partName, handler);
    // The room left by growing is kept: trimming it would copy the whole table once more and,
    // while copying, hold it twice.
}

}  // namespace tavrio
