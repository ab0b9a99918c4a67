#include "input/xlsx/SharedStrings.h"

#include "input/xlsx/PackageArchive.h"
#include "input/xlsx/PackageText.h"
#include "input/xlsx/XmlPart.h"

namespace tavrio {

namespace {

// <sst><si><t>text</t></si><si><r><rPr/><t>rich</t></r><rPh><t>guide</t></rPh></si></sst>
class TSharedStringsHandler : public TXmlHandler {
public:
    explicit TSharedStringsHandler(TSharedStrings& table) : FTable(table) {}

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
        }
    }
    void Text(std::string_view text) override {
        if (FInText) {
            FText += text;
        }
    }

private:
    TSharedStrings& FTable;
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

void TSharedStrings::Read(const TPackageArchive& archive, std::string_view partName) {
    Clear();
    TSharedStringsHandler handler(*this);
    ParseXmlPart(archive, partName, handler);
    FPool.shrink_to_fit();
    FEnds.shrink_to_fit();
}

}  // namespace tavrio
