/*
 * Writes names into SQL in bracket form. BracketName always brackets, and ObjectName leaves a name
 * bare only when IsPlainIdentifier accepts every byte of it.
 */
#include "database/SqlNames.h"

namespace tavrio {

namespace {

bool IsPlainIdentifier(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Every byte from 0x80 up counts as a letter, so UTF-8 characters pass without decoding. A
        // digit is allowed only after the first place: "a1" stays bare, "1a" is bracketed.
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string BracketName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out.push_back('[');
    for (char c : name) {
        out.push_back(c);
        // The "]" is written and then written again: "a]b" becomes "[a]]b]".
        if (c == ']') {
            out.push_back(']');
        }
    }
    out.push_back(']');
    return out;
}

std::string ObjectName(std::string_view name) {
    return IsPlainIdentifier(name) ? std::string(name) : BracketName(name);
}

}  // namespace tavrio
