#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrio {

// Text of a package's XML (UTF-8) as wide text, with the package's escapes for characters that
// XML cannot carry decoded: "_x000D_" is a carriage return, "_x005F_" an underscore.
std::u16string DecodePackageText(std::string_view utf8);

// Appends the same to `out`.
void AppendPackageText(std::u16string& out, std::string_view utf8);

// A non-negative decimal integer as XML attributes and values hold it (blanks around allowed);
// nothing for anything else or a value above `limit`.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t limit = UINT32_MAX);

// A number as a cell value holds it ("1.5", "-2E-3"); nothing for anything else and for
// values that are not finite.
std::optional<double> ParseCellNumber(std::string_view text);

// A date and time in the ISO 8601 form of date cells ("2024-02-29", "2024-02-29T13:45:00",
// "13:45:00.5", with an optional "Z") as a serial of the 1900 or 1904 date system; nothing when
// the text is not such a date or lies outside the years 1900 (1904) to 9999.
std::optional<double> ParseIsoDateSerial(std::string_view text, bool date1904);

// Whether `value` holds "1" or "true" (the two spellings of an XML boolean).
bool IsXmlTrue(const char* value);

}  // namespace tavrio
