/*
 * Keeps name-value pairs in insertion order and finds names by a linear scan with ASCII-only case
 * folding, so non-ASCII bytes must match exactly. Value and SetValue both go through IndexOfName,
 * so only the first matching line is read or changed.
 */
#include "platform/NameValueList.h"

namespace tavrio {

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool SameTextAscii(std::string_view a, std::string_view b) {
    // Texts of different byte lengths can never match, because folding changes no length.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = UpperAscii(c);
    }
    return out;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = LowerAscii(c);
    }
    return out;
}

std::string TNameValueList::Value(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : FLines[static_cast<std::size_t>(index)].Value;
}

void TNameValueList::SetValue(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    // An empty value deletes the line rather than storing it, so Value returns empty either way.
    if (value.empty()) {
        if (index >= 0) {
            FLines.erase(FLines.begin() + index);
        }
        return;
    }
    if (index >= 0) {
        FLines[static_cast<std::size_t>(index)].Value = value;
    } else {
        // A new line keeps the caller's spelling of the name, and later replacements leave it
        // unchanged.
        FLines.push_back({std::string(name), std::string(value)});
    }
}

int TNameValueList::IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        if (SameTextAscii(FLines[i].Name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string TNameValueList::Line(std::size_t index) const {
    // at() throws std::out_of_range for an index past Count().
    const TLine& line = FLines.at(index);
    return line.Name + "=" + line.Value;
}

}  // namespace tavrio
