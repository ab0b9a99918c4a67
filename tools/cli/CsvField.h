#pragma once

#include <string>
#include <string_view>

namespace tavrio::cli {

// Appends a CSV field of query output: quoted when it holds a separator, a quote, a line break
// or blanks at its ends, a quote inside doubled.
inline void AppendCsvField(std::string& out, std::string_view text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

}  // namespace tavrio::cli
