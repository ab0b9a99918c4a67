#include "tools/cli/DelimitedWriter.h"

#include "platform/TextConvert.h"

namespace tavrio::cli {

namespace {

bool NeedsCsvQuotes(std::string_view text, bool first) {
    if (first && !text.empty() && text.front() == '#') {
        return true;
    }
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

bool NeedsTsvEscapes(std::string_view text) {
    for (const char c : text) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '\\') {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string_view TDelimitedWriter::LineEnd() const {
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
    const char separator = FStyle == TDelimitedStyle::Csv ? ',' : '\t';
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        WriteField(fields[i], i == 0, out);
    }
    out += LineEnd();
}

void TDelimitedWriter::WriteComment(std::string_view text, std::string& out) const {
    out += "# ";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    out += LineEnd();
}

}  // namespace tavrio::cli
