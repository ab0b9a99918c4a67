#pragma once

#include <string_view>

namespace tavrio {

class TPackageArchive;

// Receives the events of one XML part. Element names arrive without their namespace prefix
// ("x:c" as "c"); attributes as expat gives them: name, value, name, value, ..., nullptr, with
// the names still prefixed. A handler may raise TException to stop the parse.
class TXmlHandler {
public:
    virtual ~TXmlHandler() = default;
    virtual void StartElement(std::string_view name, const char** attributes) = 0;
    virtual void EndElement(std::string_view name) = 0;
    // Character data, in pieces of any size.
    virtual void Text(std::string_view text) { (void)text; }
};

// Raised by a handler that has read all it needs of a part: the parse ends there, without an
// error, and the rest of the part is not read.
struct TXmlPartEnough {};

// Streams a part of the package through the handler without holding it whole. Malformed XML and
// document type declarations (which packages never use) fail with the part and line. A read
// cancelled through the archive's limits fails between two chunks of the part.
void ParseXmlPart(const TPackageArchive& archive, std::string_view partName, TXmlHandler& handler);

// The value of an attribute by its name without prefix ("id" finds "r:id"); nullptr if absent.
const char* FindAttribute(const char** attributes, std::string_view name);

// The name without its namespace prefix.
inline std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The same for a name as expat gives it, in one pass.
inline std::string_view LocalName(const char* name) {
    const char* local = name;
    const char* p = name;
    for (; *p != '\0'; ++p) {
        if (*p == ':') {
            local = p + 1;
        }
    }
    return std::string_view(local, static_cast<std::size_t>(p - local));
}

}  // namespace tavrio
