#include "input/xls/SharedStrings.h"

#include <cstring>
#include <limits>

#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {

void TSST2::Clear() {
    chars_.clear();
    chars_.shrink_to_fit();
    entries_.clear();
    entries_.shrink_to_fit();
    byText_.clear();
    utf8Entries_.clear();
    utf8Entries_.shrink_to_fit();
    utf8_.clear();
    utf8_.shrink_to_fit();
    start_ = count_ = 0;
    wide_ = false;
}

void TSST2::Reserve(std::size_t entries, std::size_t bytes) {
    entries_.reserve(entries);
    chars_.reserve(bytes);
}

void TSST2::Begin(std::size_t expectedChars) {
    (void)expectedChars;
    start_ = chars_.size();
    count_ = 0;
    wide_ = false;
}

void TSST2::Widen() {
    // Turns the 8-bit characters of the entry being built into 16-bit ones, in place.
    chars_.resize(start_ + 2 * count_);
    for (std::size_t i = count_; i-- > 0;) {
        const std::uint8_t byte = chars_[start_ + i];
        chars_[start_ + 2 * i] = byte;
        chars_[start_ + 2 * i + 1] = 0;
    }
    wide_ = true;
}

void TSST2::Add8(std::span<const std::uint8_t> bytes) {
    if (!wide_) {
        chars_.insert(chars_.end(), bytes.begin(), bytes.end());
    } else {
        const std::size_t at = chars_.size();
        chars_.resize(at + 2 * bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            chars_[at + 2 * i] = bytes[i];
            chars_[at + 2 * i + 1] = 0;
        }
    }
    count_ += bytes.size();
}

void TSST2::Add16(std::span<const std::uint8_t> pairs) {
    if (!wide_) {
        Widen();
    }
    chars_.insert(chars_.end(), pairs.begin(), pairs.begin() + (pairs.size() & ~std::size_t{1}));
    count_ += pairs.size() / 2;
}

std::uint32_t TSST2::End() {
    if (chars_.size() > std::numeric_limits<std::uint32_t>::max() ||
        entries_.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw TException("The workbook holds more text than can be read");
    }
    entries_.push_back(Entry{static_cast<std::uint32_t>(start_),
                             static_cast<std::uint32_t>(count_) | (wide_ ? kWide : 0)});
    return static_cast<std::uint32_t>(entries_.size() - 1);
}

std::uint32_t TSST2::AddText(std::u16string_view text) {
    auto found = byText_.find(std::u16string(text));
    if (found != byText_.end()) {
        return found->second;
    }
    bool narrow = true;
    for (char16_t c : text) {
        if (c > 0xFF) {
            narrow = false;
            break;
        }
    }
    Begin(text.size());
    if (narrow) {
        const std::size_t at = chars_.size();
        chars_.resize(at + text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            chars_[at + i] = static_cast<std::uint8_t>(text[i]);
        }
        count_ = text.size();
    } else {
        wide_ = true;
        const std::size_t at = chars_.size();
        chars_.resize(at + 2 * text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            chars_[at + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
            chars_[at + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
        }
        count_ = text.size();
    }
    const std::uint32_t index = End();
    byText_.emplace(std::u16string(text), index);
    return index;
}

void TSST2::AppendText(std::uint32_t index, std::u16string& out) const {
    const Entry& entry = entries_[index];
    const std::size_t length = entry.Length & kLengthMask;
    const std::uint8_t* p = chars_.data() + entry.Offset;
    const std::size_t at = out.size();
    out.resize(at + length);
    char16_t* dest = out.data() + at;
    if ((entry.Length & kWide) != 0) {
        for (std::size_t i = 0; i < length; ++i) {
            dest[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        }
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            dest[i] = p[i];
        }
    }
}

void TSST2::AppendUtf8(std::uint32_t index, std::string& out) const {
    const Entry& entry = entries_[index];
    const std::size_t length = entry.Length & kLengthMask;
    const std::uint8_t* p = chars_.data() + entry.Offset;
    if (utf8Entries_.size() <= index) {
        utf8Entries_.resize(entries_.size());
    }
    Utf8Entry& cached = utf8Entries_[index];
    if (cached.Offset == kUnknown) {
        bool ascii = (entry.Length & kWide) == 0;
        for (std::size_t i = 0; ascii && i < length; ++i) {
            ascii = p[i] < 0x80;
        }
        if (ascii) {
            cached.Offset = kAscii;
        } else {
            const std::size_t at = utf8_.size();
            if ((entry.Length & kWide) != 0) {
                std::u16string text;
                AppendText(index, text);
                AppendUtf16AsUtf8(utf8_, text);
            } else {
                AppendLatin1AsUtf8(utf8_, std::span<const std::uint8_t>(p, length));
            }
            if (utf8_.size() >= kAscii) {
                // Beyond what an offset can hold: this entry is converted every time.
                const std::string converted = utf8_.substr(at);
                utf8_.resize(at);
                out += converted;
                return;
            }
            cached.Offset = static_cast<std::uint32_t>(at);
            cached.Length = static_cast<std::uint32_t>(utf8_.size() - at);
        }
    }
    if (cached.Offset == kAscii) {
        out.append(reinterpret_cast<const char*>(p), length);
    } else {
        out.append(utf8_, cached.Offset, cached.Length);
    }
}

std::u16string TSST2::Text(std::uint32_t index) const {
    std::u16string out;
    AppendText(index, out);
    return out;
}

}  // namespace tavrio
