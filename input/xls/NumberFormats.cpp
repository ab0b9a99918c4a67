/*
 * Keeps a workbook's number formats in an index-ordered map whose usage count tells the built-in
 * entries (-1) apart from the ones a FORMAT record defined (1 or more). Reset seeds indexes 0 to
 * 58, then Define and Use raise the counts as records arrive.
 */
#include "input/xls/NumberFormats.h"

#include "input/xls/NumberFormatter.h"

namespace tavrio {

void TNumberFormats::Reset() {
    FEntries.clear();
    for (int index = 0; index <= 58; ++index) {
        const char16_t* text = BuiltInNumberFormat(index);
        FEntries.emplace(static_cast<std::uint16_t>(index),
                         Entry{-1, text != nullptr ? std::u16string(text) : std::u16string()});
    }
}

void TNumberFormats::Define(std::uint16_t index, std::u16string text) {
    auto [it, added] = FEntries.try_emplace(index, Entry{1, {}});
    if (!added) {
        // A redefined built-in entry starts at 1, so Defined becomes true for it.
        it->second.UsageCount = it->second.UsageCount < 0 ? 1 : it->second.UsageCount + 1;
    }
    it->second.Text = std::move(text);
}

const std::u16string* TNumberFormats::Find(std::uint16_t index) const {
    auto it = FEntries.find(index);
    return it != FEntries.end() ? &it->second.Text : nullptr;
}

bool TNumberFormats::Defined(std::uint16_t index) const {
    auto it = FEntries.find(index);
    return it != FEntries.end() && it->second.UsageCount > 0;
}

bool TNumberFormats::Use(std::uint16_t index) {
    auto it = FEntries.find(index);
    if (it == FEntries.end()) {
        return false;
    }
    // Built-in entries stay at -1, so Use never makes them look defined.
    if (it->second.UsageCount >= 0) {
        ++it->second.UsageCount;
    }
    return true;
}

}  // namespace tavrio
