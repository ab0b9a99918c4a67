#pragma once

#include <cstdio>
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

// Query output as CSV on standard output, one row after another, written in blocks of 64 KB.
class TCsvOutput {
public:
    void Field(std::string_view text) {
        if (FFields++ > 0) {
            FOut += ',';
        }
        AppendCsvField(FOut, text);
    }
    void EndRow() {
        FOut += '\n';
        FFields = 0;
        if (FOut.size() > (1 << 16)) {
            Flush();
        }
    }
    void Flush() {
        std::fwrite(FOut.data(), 1, FOut.size(), stdout);
        FOut.clear();
    }

private:
    std::string FOut;
    int FFields = 0;
};

}  // namespace tavrio::cli
