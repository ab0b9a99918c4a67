/*
 * Escapes fields for COPY's text format. AppendCopyField copies every character as it is except
 * the four that would break the tab and newline framing, and AppendCopyNull writes the NULL
 * marker.
 */
#include "database/postgres/PgCopyText.h"

namespace tavrio {

void AppendCopyField(std::string& out, std::string_view field) {
    for (const char c : field) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

void AppendCopyNull(std::string& out) {
    out += "\\N";
}

}  // namespace tavrio
