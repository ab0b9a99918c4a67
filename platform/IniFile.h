#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrio {

// A private-profile (INI) file: "[Section]" lines followed by "Key=Value" lines, CR LF line ends.
//
// Every read goes to the file as it is on disk and every write updates the file at once, so two
// objects on one file see each other's changes. Reading matches section and key names without
// regard to the letter case of a to z and ignores blanks and tabs around names and values; values
// are neither quoted nor unquoted. Files that are not valid UTF-8 (written on Windows in an ANSI
// code page) are decoded with the legacy code page. Files are written as UTF-8.
class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    virtual ~TIniFile() = default;

    const std::string& FileName() const { return FFileName; }

    // The key's value, cut to MaxValueLength() characters; the default when the file, the
    // section or the key is missing.
    virtual std::string ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue);
    // Whether the section holds the key (with any value, an empty one too).
    bool HasKey(std::string_view section, std::string_view key) const {
        return ReadRaw(section, key).has_value();
    }
    // Decimal, or hexadecimal after "$" or "0x"; the default when missing or not an integer.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue);
    // ReadInteger != 0.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue);

    // Replaces the key's line, or adds it at the end of its section (the section at the end of
    // the file when it is missing; the file when it does not exist). Other lines stay as they
    // are. Raises TException "Unable to write to <file>" when the file cannot be written; the
    // keys written before stay in the file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);

protected:
    // The value as stored (trimmed), uncut; nothing when the file, section or key is missing.
    std::optional<std::string> ReadRaw(std::string_view section, std::string_view key) const;
    // The text cut to at most maxChars characters (UTF-8 sequences are kept whole).
    static std::string CutToCharacters(std::string text, std::size_t maxChars);

private:
    std::string FFileName;
};

// The reader of session files: values of up to 307,200 characters are read whole (longer ones
// are cut to 307,200), where the plain TIniFile cuts at 2,047.
class TMyIniFile : public TIniFile {
public:
    static constexpr std::size_t kMaxValueLength = 307200;

    using TIniFile::TIniFile;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) override;
};

}  // namespace tavrio
