#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// A list of "name=value" lines, as kept for field types, date formats and NULLIF values. Names
// are looked up without regard to the letter case of a to z; the first line with a matching name
// wins. Storing an empty value removes the name's line instead of storing it. Texts are UTF-8.
class TNameValueList {
public:
    // The value stored under a name; empty when there is none.
    std::string Value(std::string_view name) const;
    // Replaces the value of the name's line in place, appends a line when there is none, or
    // removes the line when the value is empty.
    void SetValue(std::string_view name, std::string_view value);
    // The position of the name's line, or -1.
    int IndexOfName(std::string_view name) const;
    bool Contains(std::string_view name) const { return IndexOfName(name) >= 0; }

    std::size_t Count() const { return FLines.size(); }
    bool Empty() const { return FLines.empty(); }
    const std::string& Name(std::size_t index) const { return FLines.at(index).Name; }
    const std::string& ValueAt(std::size_t index) const { return FLines.at(index).Value; }
    // The line as stored: name, "=", value.
    std::string Line(std::size_t index) const;
    void Clear() { FLines.clear(); }

private:
    struct TLine {
        std::string Name;
        std::string Value;
    };
    std::vector<TLine> FLines;
};

// Letter case of a to z only, as the program compares names and NULL markers.
bool SameTextAscii(std::string_view a, std::string_view b);
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);

}  // namespace tavrio
