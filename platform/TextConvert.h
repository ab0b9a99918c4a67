#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrio {

// One module converts text between UTF-8 (the program's "ANSI"), UTF-16 (wide text) and the
// legacy 8-bit code pages found inside workbooks and files written on Windows.
//
// Invalid input never throws: an ill-formed UTF-8 sequence or a lone surrogate becomes U+FFFD.

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Appends the UTF-8 form of `text` to `out` (what Utf16ToUtf8 answers, without a new string).
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);
// Appends the UTF-8 form of 8-bit characters, each byte the code unit of the same value
// (U+0000 to U+00FF).
void AppendLatin1AsUtf8(std::string& out, std::span<const std::uint8_t> bytes);
bool IsValidUtf8(std::string_view text);

// Windows code page numbers as they appear in CODEPAGE records (1252, 1251, 932, ...).
// 1200 and 32769 count as 1252; 65001 is UTF-8.
using TCodePage = int;

// The legacy code page of this user: TAVRIO_CODEPAGE when set to a known number, else the code
// page of the locale's language, else 1252.
TCodePage LegacyCodePage();

// The code page of a locale name such as "ru_RU.UTF-8" (1251); 1252 when unknown.
TCodePage CodePageForLocale(std::string_view localeName);

// Whether iconv can convert this code page.
bool IsKnownCodePage(TCodePage codePage);

// 8-bit text in a code page to UTF-16. An unknown code page decodes as 1252; bytes the code page
// does not define become U+FFFD.
std::u16string DecodeCodePage(std::string_view bytes, TCodePage codePage);

// UTF-16 to 8-bit text in a code page; characters the code page cannot hold become '?'.
std::string EncodeCodePage(std::u16string_view text, TCodePage codePage);

// Text of a file that the Windows program may have written: valid UTF-8 is taken as it is
// (a UTF-8 byte order mark is dropped), anything else is decoded with LegacyCodePage().
std::string DecodeFileText(std::string_view bytes);

// Latin-1 view: each code unit of a string of characters up to U+00FF as one byte, and back.
std::u16string WidenBytes(std::string_view bytes);

}  // namespace tavrio
