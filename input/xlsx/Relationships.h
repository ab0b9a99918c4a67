#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

class TPackageArchive;

// One relationship of a package part: its id, its type (a URI whose last segment names the
// kind: "worksheet", "sharedStrings", ...) and its target resolved to a part name.
struct TRelationship {
    std::string Id;
    std::string Type;
    std::string Target;
    bool External = false;

    // Whether the type's last path segment is `kind` (so both the transitional and the strict
    // namespaces match).
    bool IsKind(std::string_view kind) const;
};

// The relationships of `sourcePart` ("" for the package itself), read from its .rels part. A
// part without a .rels part has none.
std::vector<TRelationship> ReadRelationships(const TPackageArchive& archive,
                                             std::string_view sourcePart);

// The part name a relationship target names, relative to the source part's folder unless it
// starts with "/"; "." and ".." segments are resolved and %XX escapes decoded. Empty when the
// target climbs above the package root.
std::string ResolvePartName(std::string_view sourcePart, std::string_view target);

// The .rels part that holds the relationships of a part ("xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels"; "" gives "_rels/.rels").
std::string RelationshipsPartOf(std::string_view sourcePart);

}  // namespace tavrio
