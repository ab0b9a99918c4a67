/*
 * Writes rows as CSV or TSV. Each field is first tested against a table of special bytes for the
 * style. A field with none is copied as it is. Otherwise CSV encloses it in quotes and doubles its
 * quotes, and TSV escapes the special bytes with backslashes. WriteRow puts separators between the
 * fields and the line end after the last one. WriteComment makes a '#' line, which CSV keeps apart
 * from data by quoting a first field that starts with '#'.
 */
#include "tools/cli/DelimitedWriter.h"

#include <array>
#include <cstdint>

#include "platform/TextConvert.h"

namespace tavrio::cli {

namespace {

// The bytes that make a field special, by style: bit 0 for CSV (quoted), bit 1 for TSV
// (escaped).
constexpr std::array<std::uint8_t, 256> kSpecial = [] {
    // CR and LF are special in both styles and carry both bits. Every byte of 0x80 and above is
    // zero, so the bytes of a multi-byte UTF-8 character never match.
    std::array<std::uint8_t, 256> table{};
    for (const unsigned char c : {',', '"', '\r', '\n'}) {
        table[c] |= 1;
    }
    for (const unsigned char c : {'\t', '\n', '\r', '\\'}) {
        table[c] |= 2;
    }
    return table;
}();

bool HasSpecial(std::string_view text, std::uint8_t bit) {
    for (const char c : text) {
        if ((kSpecial[static_cast<unsigned char>(c)] & bit) != 0) {
            return true;
        }
    }
    return false;
}

// A leading '#' is quoted only in a record's first field: the row #1, x is written "#1",x, so a
// reader that skips comment lines keeps the row.
bool NeedsCsvQuotes(std::string_view text, bool first) {
    if (first && !text.empty() && text.front() == '#') {
        return true;
    }
    return HasSpecial(text, 1);
}

bool NeedsTsvEscapes(std::string_view text) {
    return HasSpecial(text, 2);
}

}  // namespace

std::string_view TDelimitedWriter::LineEnd() const {
    switch (FLineEnd) {
    case TLineEnd::Lf:
        return "\n";
    case TLineEnd::CrLf:
        return "\r\n";
    case TLineEnd::Style:
        // Falls out of the switch to the style's own line end.
        break;
    }
    return FStyle == TDelimitedStyle::Csv ? "\r\n" : "\n";
}

void TDelimitedWriter::WriteField(std::u16string_view field, bool first, std::string& out) const {
    WriteUtf8Field(Utf16ToUtf8(field), first, out);
}

void TDelimitedWriter::WriteUtf8Field(std::string_view text, bool first, std::string& out) const {
    if (FStyle == TDelimitedStyle::Csv) {
        if (!NeedsCsvQuotes(text, first)) {
            out += text;
            return;
        }
        // A field such as a"b,c is written as "a""b,c".
        out += '"';
        for (char c : text) {
            if (c == '"') {
                out += '"';
            }
            out += c;
        }
        out += '"';
        return;
    }
    // In TSV a field holding a tab and ending in a backslash, a<TAB>b\, is written as a\tb\\.
    if (!NeedsTsvEscapes(text)) {
        out += text;
        return;
    }
    for (char c : text) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
}

void TDelimitedWriter::WriteRow(const std::vector<std::u16string>& fields, std::string& out) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            WriteSeparator(out);
        }
        // `first` is true only for index 0, so a '#' is quoted only in the opening field.
        WriteField(fields[i], i == 0, out);
    }
    EndRow(out);
}

void TDelimitedWriter::WriteComment(std::string_view text, std::string& out) const {
    out += "# ";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL become spaces. Bytes of 0x80 and above pass unchanged, so UTF-8
        // text stays as it is.
        out += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    out += LineEnd();
}

}  // namespace tavrio::cli
