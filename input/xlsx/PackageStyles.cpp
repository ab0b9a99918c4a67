/*
 * Reads the number-format facts of a styles part into TPackageStyles: Read clears both tables and
 * then streams the part through TStylesHandler, which fills them as elements arrive.
 */
#include "input/xlsx/PackageStyles.h"

#include "input/xlsx/PackageArchive.h"
#include "input/xlsx/PackageText.h"
#include "input/xlsx/XmlPart.h"

namespace tavrio {

// <styleSheet><numFmts><numFmt numFmtId="164" formatCode="0.0%"/></numFmts>
// <cellXfs><xf numFmtId="164" .../></cellXfs></styleSheet>. Format entries elsewhere (the
// differential formats of conditional formatting) and the style xfs are not cell formats.
class TStylesHandler : public TXmlHandler {
public:
    explicit TStylesHandler(TPackageStyles& styles) : FStyles(styles) {}

    void StartElement(std::string_view name, const char** attributes) override {
        ++FDepth;
        // Every depth-2 element sets both flags, so the xf children of cellStyleXfs or any other
        // list never count as cell formats.
        if (FDepth == 2) {
            FInFormats = name == "numFmts";
            FInCellFormats = name == "cellXfs";
        } else if (FDepth == 3 && FInFormats && name == "numFmt") {
            const char* id = FindAttribute(attributes, "numFmtId");
            const char* code = FindAttribute(attributes, "formatCode");
            const auto formatId = id != nullptr ? ParseUnsigned(id) : std::nullopt;
            if (formatId && code != nullptr) {
                // A later numFmt with the same id replaces the earlier one; entries lacking an id
                // or a code are skipped.
                FStyles.FFormats[static_cast<std::uint32_t>(*formatId)] = DecodePackageText(code);
            }
        } else if (FDepth == 3 && FInCellFormats && name == "xf") {
            const char* id = FindAttribute(attributes, "numFmtId");
            const auto formatId = id != nullptr ? ParseUnsigned(id) : std::nullopt;
            // An xf without a readable id still takes a slot, as General, so position i keeps
            // matching style index i.
            FStyles.FCellFormats.push_back(formatId ? static_cast<std::uint32_t>(*formatId) : 0);
        }
    }
    void EndElement(std::string_view) override {
        // Leaving a depth-2 list closes it before the depth drops.
        if (FDepth == 2) {
            FInFormats = false;
            FInCellFormats = false;
        }
        --FDepth;
    }

private:
    TPackageStyles& FStyles;
    int FDepth = 0;
    bool FInFormats = false;
    bool FInCellFormats = false;
};

void TPackageStyles::Clear() {
    FFormats.clear();
    FCellFormats.clear();
}

void TPackageStyles::Read(const TPackageArchive& archive, std::string_view partName) {
    Clear();
    TStylesHandler handler(*this);
    ParseXmlPart(archive, partName, handler);
}

}  // namespace tavrio
