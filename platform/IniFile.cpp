/*
 * Rereads the whole file on every call: ReadFileText decodes it, SplitLines breaks it at CR, LF or
 * CR LF, and SectionName and KeyName classify each line. A read stops at the first matching key of
 * the first matching section. WriteString rebuilds the whole text with the key's line replaced or
 * inserted, ends every line with CR LF, and rewrites the file in place.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Exception.h"
#include "platform/IntegerText.h"
#include "platform/NameValueList.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// What the platform's own reader gives: a buffer of 2,048 characters with its terminator.
constexpr std::size_t kPlainMaxValueLength = 2047;

// Only blanks and tabs are trimmed; line ends never reach here because SplitLines drops them.
std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The file's text as UTF-8, or nothing when it cannot be read.
std::optional<std::string> ReadFileText(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return DecodeFileText(bytes);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // A CR LF pair counts as one break, so "a\r\nb" gives two lines, not three with an
            // empty one between.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // A last line without a line end is kept, and a trailing line end adds no empty line.
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

// The section name of a "[Name]" line, or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    // Text after the first "]" is ignored, so "[Main] ; note" names Main, and "[]" gives an empty
    // name.
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(line.substr(1, close - 1));
}

// The key of a "Key=Value" line, or nothing.
std::optional<std::string_view> KeyName(std::string_view line) {
    // The key is everything before the first "=", so a line without "=" is never a key.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(line.substr(0, eq));
}

// Writes the whole file; false on any failure.
bool WriteWholeFile(const std::string& fileName, std::string_view bytes) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as a failure, so the loop cannot spin forever.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // A failing close also counts as a failed write.
    return ::close(fd) == 0;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

std::optional<std::string> TIniFile::ReadRaw(std::string_view section, std::string_view key) const {
    const std::optional<std::string> text = ReadFileText(FFileName);
    if (!text) {
        return std::nullopt;
    }
    bool inSection = false;
    bool sectionSeen = false;
    for (std::string_view line : SplitLines(*text)) {
        if (const auto name = SectionName(line)) {
            // The first header after the matching section ends the search, so a repeated section
            // of the same name is never read.
            if (sectionSeen && inSection) {
                break;
            }
            inSection = SameTextAscii(*name, Trim(section));
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) {
            continue;
        }
        const auto name = KeyName(line);
        if (name && SameTextAscii(*name, Trim(key))) {
            // The value starts after the first "=", so "Path = a=b" reads "a=b".
            return std::string(Trim(line.substr(line.find('=') + 1)));
        }
    }
    return std::nullopt;
}

std::string TIniFile::CutToCharacters(std::string text, std::size_t maxChars) {
    if (text.size() <= maxChars) {
        return text;
    }
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Counts only bytes that begin a UTF-8 sequence, skipping continuation bytes of the form
        // 10xxxxxx.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts at the lead byte of the character after the limit, so no multi-byte character
            // is split.
            if (chars == maxChars) {
                text.resize(i);
                return text;
            }
            ++chars;
        }
    }
    return text;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) {
    const std::optional<std::string> raw = ReadRaw(section, key);
    return CutToCharacters(raw ? *raw : std::string(defaultValue), kPlainMaxValueLength);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) {
    const std::string text = ReadString(section, key, "");
    // A missing key reads as "", which ParseInteger rejects, so the default comes back; a value
    // such as "12abc" also gives the default.
    return ParseInteger(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) {
    // Any nonzero integer is true; a value such as "true" is not an integer and gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string keyLine = std::string(Trim(key)) + "=" + std::string(value);
    std::string existing;
    struct stat info {};
    // Only an existing file that cannot be read raises here; a missing file starts from empty
    // text.
    if (::stat(FFileName.c_str(), &info) == 0) {
        std::optional<std::string> text = ReadFileText(FFileName);
        if (!text) {
            throw TException(Format("Unable to write to %s", FFileName.c_str()));
        }
        existing = std::move(*text);
    }
    std::vector<std::string_view> lines = SplitLines(existing);

    // Where the key's line is, or where it goes: after the last non-blank line of its section.
    std::optional<std::size_t> replaceAt;
    std::optional<std::size_t> insertAt;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            // A set insertAt means the matching section was already passed, so the next header
            // ends the scan and later sections of that name are left alone.
            if (insertAt) {
                break;
            }
            inSection = SameTextAscii(*name, Trim(section));
            if (inSection) {
                // A section with no key lines yet gets the key right after its header.
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        const auto name = KeyName(lines[i]);
        if (name && SameTextAscii(*name, Trim(key))) {
            replaceAt = i;
            break;
        }
        // Blank lines do not move the insertion point, so the new key goes before the blank lines
        // that close the section.
        if (!Trim(lines[i]).empty()) {
            insertAt = i + 1;
        }
    }

    const std::string sectionLine = "[" + std::string(Trim(section)) + "]";
    std::string out;
    out.reserve(existing.size() + keyLine.size() + sectionLine.size() + 8);
    const auto append = [&out](std::string_view line) {
        out.append(line);
        out.append("\r\n");
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The new key goes before line i, the first line after the section's last non-blank line.
        if (insertAt && !replaceAt && *insertAt == i) {
            append(keyLine);
        }
        append(replaceAt && *replaceAt == i ? std::string_view(keyLine) : lines[i]);
    }
    // The section's last non-blank line was the file's last line, so the key goes at the very end.
    if (insertAt && !replaceAt && *insertAt == lines.size()) {
        append(keyLine);
    }
    // When no section matches, a new section holding the key is appended after all other lines.
    if (!insertAt) {
        append(sectionLine);
        append(keyLine);
    }
    if (!WriteWholeFile(FFileName, out)) {
        throw TException(Format("Unable to write to %s", FFileName.c_str()));
    }
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

std::string TMyIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) {
    const std::optional<std::string> raw = ReadRaw(section, key);
    // The lookup is the same as in the base class; only the cut limit differs.
    return CutToCharacters(raw ? *raw : std::string(defaultValue), kMaxValueLength);
}

}  // namespace tavrio
