#include "engine/TextSplit.h"

namespace tavrio {

namespace {

// Blanks and control characters: codes 1 to 32 (and 0).
bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

void SplitText(std::string_view text, char separator, std::vector<std::string>& pieces) {
    pieces.clear();
    while (!text.empty() && IsBlankOrControl(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankOrControl(text.back())) {
        text.remove_suffix(1);
    }
    for (;;) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) {
            break;
        }
        pieces.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.emplace_back(text);
}

void SplitStatements(std::string_view text, char delimiter, std::vector<std::string>& statements) {
    statements.clear();
    // The script ends at a NUL character.
    text = text.substr(0, text.find('\0'));
    const auto code = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Codes 1 to 8 and 10 to 32: blanks, line breaks and control characters, but not TAB.
    const auto skippable = [&](std::size_t i) {
        const unsigned c = code(i);
        return c >= 1 && c <= 32 && c != 9;
    };
    // Ends a statement: a control character other than TAB, LF and CR.
    const auto ends = [&](std::size_t i) {
        const unsigned c = code(i);
        return (c >= 1 && c <= 8) || c == 11 || c == 12 || (c >= 14 && c <= 31);
    };
    std::size_t i = 0;
    while (i < text.size() && code(i) >= 1 && code(i) <= 32) {
        ++i;
    }
    while (i < text.size()) {
        const std::size_t start = i;
        while (i < text.size() && text[i] != delimiter && !ends(i)) {
            ++i;
        }
        statements.emplace_back(text.substr(start, i - start));
        while (i < text.size() && skippable(i)) {
            ++i;
        }
        if (i < text.size() && text[i] == delimiter) {
            if (i + 1 == text.size()) {
                statements.emplace_back();
            }
            ++i;
            while (i < text.size() && skippable(i)) {
                ++i;
            }
        }
    }
}

}  // namespace tavrio
