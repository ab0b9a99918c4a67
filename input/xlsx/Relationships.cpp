/*
 * Reads the relationships of a package part. RelationshipsPartOf gives the path of its .rels part,
 * and ReadRelationships parses that part, when present, with a handler that collects each
 * Relationship element. ResolvePartName turns an internal target into a part name, taken from the
 * source part's folder.
 */
#include "input/xlsx/Relationships.h"

#include "input/xlsx/PackageArchive.h"
#include "input/xlsx/XmlPart.h"

namespace tavrio {

namespace {

// -1 for any character that is not a hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

class TRelationshipsHandler : public TXmlHandler {
public:
    TRelationshipsHandler(std::string_view sourcePart, std::vector<TRelationship>& out)
        : FSourcePart(sourcePart), FOut(out) {}

    void StartElement(std::string_view name, const char** attributes) override {
        if (name != "Relationship") {
            return;
        }
        const char* id = FindAttribute(attributes, "Id");
        const char* type = FindAttribute(attributes, "Type");
        const char* target = FindAttribute(attributes, "Target");
        const char* mode = FindAttribute(attributes, "TargetMode");
        // Elements without an Id, Type or Target are skipped.
        if (id == nullptr || type == nullptr || target == nullptr) {
            return;
        }
        TRelationship relationship;
        relationship.Id = id;
        relationship.Type = type;
        relationship.External = mode != nullptr && std::string_view(mode) == "External";
        // External targets are kept as written; internal ones become part names.
        relationship.Target =
            relationship.External ? std::string(target) : ResolvePartName(FSourcePart, target);
        FOut.push_back(std::move(relationship));
    }
    void EndElement(std::string_view) override {}

private:
    std::string_view FSourcePart;
    std::vector<TRelationship>& FOut;
};

}  // namespace

bool TRelationship::IsKind(std::string_view kind) const {
    // Only the text after the last "/" of Type is compared, so a Type ending in "/worksheet" is of
    // kind "worksheet". A Type without "/" is compared whole.
    const std::size_t slash = Type.rfind('/');
    const std::string_view last = slash == std::string::npos
                                      ? std::string_view(Type)
                                      : std::string_view(Type).substr(slash + 1);
    return last == kind;
}

std::string RelationshipsPartOf(std::string_view sourcePart) {
    const std::size_t slash = sourcePart.rfind('/');
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the root such as "x.xml"
    // gives "_rels/x.xml.rels".
    if (slash == std::string_view::npos) {
        return "_rels/" + std::string(sourcePart) + ".rels";
    }
    return std::string(sourcePart.substr(0, slash + 1)) + "_rels/" +
           std::string(sourcePart.substr(slash + 1)) + ".rels";
}

std::string ResolvePartName(std::string_view sourcePart, std::string_view target) {
    std::string decoded;
    decoded.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        // A "%" followed by two hex digits is decoded to that byte, and a "%" without them is
        // kept. Backslashes count as "/".
        if (target[i] == '%' && i + 2 < target.size() && HexValue(target[i + 1]) >= 0 &&
            HexValue(target[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(target[i + 1]) * 16 + HexValue(target[i + 2]));
            i += 2;
        } else if (target[i] == '\\') {
            decoded += '/';
        } else {
            decoded += target[i];
        }
    }
    std::string path;
    // A target starting with "/" is taken from the package root; others start from the source
    // part's folder. For example, "worksheets/sheet1.xml" from "xl/workbook.xml" gives
    // "xl/worksheets/sheet1.xml".
    if (!decoded.empty() && decoded.front() == '/') {
        path = decoded;
    } else {
        const std::size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos) {
            path = std::string(sourcePart.substr(0, slash + 1));
        }
        path += decoded;
    }
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty and "." segments vanish and ".." drops the previous segment, so
        // "xl/../docProps/x.xml" becomes "docProps/x.xml". The result never starts with "/".
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            if (segments.empty()) {
                // A ".." above the package root gives an empty name.
                return {};
            }
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string result;
    for (const std::string_view segment : segments) {
        if (!result.empty()) {
            result += '/';
        }
        result += segment;
    }
    return result;
}

std::vector<TRelationship> ReadRelationships(const TPackageArchive& archive,
                                             std::string_view sourcePart) {
    std::vector<TRelationship> relationships;
    const std::string relsPart = RelationshipsPartOf(sourcePart);
    // A part with no relationships part simply has no relationships; this is not an error.
    if (!archive.HasPart(relsPart)) {
        return relationships;
    }
    TRelationshipsHandler handler(sourcePart, relationships);
    ParseXmlPart(archive, relsPart, handler);
    return relationships;
}

}  // namespace tavrio
