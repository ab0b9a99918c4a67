// Renders arbitrary numbers under arbitrary format strings, as a hostile workbook can supply
// them: bytes 0-7 the number, byte 8 the format index and date system, the rest the format
// string as UTF-16LE.
#include <cstdint>
#include <cstring>
#include <string>

#include "input/xls/NumberFormatter.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) {
        return 0;
    }
    double value;
    std::memcpy(&value, data, sizeof value);
    const int selector = data[8];
    std::u16string format;
    for (std::size_t i = 9; i + 1 < size; i += 2) {
        format.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    static tavrio::TNumberFormatter formatter(tavrio::TRegionalSettings::EnUS());
    formatter.SetDate1904((selector & 0x80) != 0);
    const int index = (selector & 0x40) != 0 ? (selector & 0x3F) : 164;
    try {
        formatter.Render(index, format, value);
        formatter.IsDateTimeFormat(index, format);
    } catch (const tavrio::TException&) {
    }
    return 0;
}
