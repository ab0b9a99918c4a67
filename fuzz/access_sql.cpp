// Reads arbitrary bytes as a statement of the program's SQL: every outcome is a translation or a
// TException, and every value text converts or fails with a TException for every column type.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "database/provider/AccessSql.h"
#include "database/provider/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const tavrio::TTranslatedSql translated = tavrio::TranslateAccessSql(text);
        for (const auto& slot : translated.Slots) {
            if (slot.Parameter >= static_cast<int>(translated.ParameterNames.size())) {
                __builtin_trap();
            }
        }
    } catch (const tavrio::TException&) {
    }
    if (size < 200) {
        static const tavrio::TRegionalSettings settings = tavrio::TRegionalSettings::EnUS();
        const std::u16string wide = tavrio::Utf8ToUtf16(text);
        for (int type = 0; type <= static_cast<int>(tavrio::TAccessType::Any); ++type) {
            try {
                tavrio::ConvertText(
                    wide, tavrio::TColumnType{static_cast<tavrio::TAccessType>(type), 20, 10, 3},
                    settings, "F");
            } catch (const tavrio::TException&) {
            }
        }
    }
    return 0;
}
