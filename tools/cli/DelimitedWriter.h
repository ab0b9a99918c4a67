#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrio::cli {

enum class TDelimitedStyle {
    // RFC 4180: fields separated by commas, records ended by CR LF; a field holding a comma, a
    // double quote, CR or LF is enclosed in double quotes, with its double quotes doubled. A
    // first field that starts with '#' is quoted too, so no record reads as a comment line.
    Csv,
    // Tab-separated values, records ended by LF. Fields cannot be quoted, so a tab, LF, CR and
    // backslash inside a field are written as \t, \n, \r and \\.
    Tsv,
};

// How records end.
enum class TLineEnd {
    // The style's own: CR LF for CSV (RFC 4180), LF for TSV.
    Style,
    Lf,
    CrLf,
};

// Turns rows of UTF-16 cell texts into UTF-8 delimited text, appended to a caller's buffer.
// Text that is not valid UTF-16 (a lone surrogate) is written as U+FFFD.
class TDelimitedWriter {
public:
    explicit TDelimitedWriter(TDelimitedStyle style, TLineEnd lineEnd = TLineEnd::Style)
        : FStyle(style), FLineEnd(lineEnd) {}

    TDelimitedStyle Style() const { return FStyle; }
    // The record separator: as the line end asks, by default CR LF for CSV and LF for TSV.
    std::string_view LineEnd() const;

    // Appends one record: the fields in order, then the record separator.
    void WriteRow(const std::vector<std::u16string>& fields, std::string& out) const;
    // Appends one field as it appears inside a record; `first` says whether it opens the record.
    void WriteField(std::u16string_view field, bool first, std::string& out) const;
    // The same for a field already in UTF-8.
    void WriteUtf8Field(std::string_view text, bool first, std::string& out) const;
    // Appends the field separator (before every field but the first) and the record separator.
    void WriteSeparator(std::string& out) const { out += FStyle == TDelimitedStyle::Csv ? ',' : '\t'; }
    void EndRow(std::string& out) const { out += LineEnd(); }
    // Appends a comment line: '#', a space and the text, with control characters replaced by
    // spaces so the line stays one line.
    void WriteComment(std::string_view text, std::string& out) const;

private:
    TDelimitedStyle FStyle;
    TLineEnd FLineEnd;
};

}  // namespace tavrio::cli
