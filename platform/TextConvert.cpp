/*
 * Converts text between UTF-8, UTF-16 and Windows code pages. UTF-8 and UTF-16 are handled here
 * through DecodeUtf8 and AppendUtf8, while code pages go through iconv. The iconv descriptors live
 * in one process-wide cache, and callers lock its mutex before using it. DecodeFileText ties the
 * parts together: valid UTF-8 passes through, and anything else is decoded with LegacyCodePage()
 * into UTF-16 and then back to UTF-8.
 */
#include "platform/TextConvert.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace tavrio {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Writes one code point as one to four bytes, e.g. U+00E9 as 0xC3 0xA9; AppendUtf16AsUtf8 turns
// lone surrogates into U+FFFD before calling it.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns the code point, or -1 when ill-formed, and
// advances i past what was consumed (at least one byte).
long DecodeUtf8(std::string_view text, size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length;
    char32_t cp;
    char32_t minimum;
    // The lead byte gives the length, its payload bits and the smallest code point that length may
    // encode; a stray continuation byte, or 0xF8 and above, falls to the else branch.
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return -1;
    }
    // A truncated sequence, such as 0xE2 0x82 at the end, fails and consumes only its lead byte,
    // so the bytes after it are decoded again on their own.
    if (i + length > text.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms (below the minimum), values past U+10FFFF and surrogate code points are
    // rejected.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += length;
    return static_cast<long>(cp);
}

std::string IconvName(TCodePage codePage) {
    switch (codePage) {
        // Numbers whose iconv name differs get it here, with 1200 and 32769 read as 1252; any
        // other number becomes "CP" and its digits, e.g. 1251 gives "CP1251".
        case 1200:
        case 32769:
            return "CP1252";
        case 65001:
            return "UTF-8";
        case 367:
        case 20127:
            return "ASCII";
        case 10000:
            return "MACINTOSH";
        case 10007:
            return "MAC-CYRILLIC";
        case 10029:
            return "MAC-CENTRALEUROPE";
        case 10079:
            return "MAC-IS";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 28591:
            return "ISO-8859-1";
        case 28592:
            return "ISO-8859-2";
        case 28595:
            return "ISO-8859-5";
        case 1361:
            return "JOHAB";
        default:
            return "CP" + std::to_string(codePage);
    }
}

// iconv descriptors are costly to open; keep one per direction and code page.
class IconvCache {
public:
    ~IconvCache() {
        for (auto& [key, cd] : FHandles) {
            iconv_close(cd);
        }
    }
    // Returns (iconv_t)-1 when iconv does not know the code page.
    iconv_t Get(const std::string& to, const std::string& from) {
        // The key joins both names, e.g. "UTF-16LE<CP1251"; Get does no locking itself, so callers
        // hold mutex.
        const std::string key = to + "<" + from;
        auto it = FHandles.find(key);
        if (it != FHandles.end()) {
            return it->second;
        }
        // A failed open is stored too, so an unknown code page is not opened again on every call.
        iconv_t cd = iconv_open(to.c_str(), from.c_str());
        FHandles.emplace(key, cd);
        return cd;
    }
    std::mutex mutex;

private:
    std::unordered_map<std::string, iconv_t> FHandles;
};

IconvCache& Cache() {
    static IconvCache cache;
    return cache;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const long cp = DecodeUtf8(text, i);
        if (cp < 0) {
            out.push_back(kReplacement);
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // Code points above U+FFFF become a surrogate pair: U+1F600 gives v = 0xF600, then
            // 0xD83D and 0xDE00.
            const auto v = static_cast<char32_t>(cp) - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    AppendUtf16AsUtf8(out, text);
    return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view text) {
    // ASCII, the common case, one unit per byte with no further test.
    std::size_t i = 0;
    const std::size_t at = out.size();
    // The buffer is grown for the all-ASCII case and filled directly, then cut back to the ASCII
    // prefix before the general loop appends the rest.
    out.resize(at + text.size());
    char* dest = out.data() + at;
    while (i < text.size() && text[i] < 0x80) {
        dest[i] = static_cast<char>(text[i]);
        ++i;
    }
    out.resize(at + i);
    for (; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate followed by a low one is combined and the low one is skipped; any other
        // surrogate becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
}

void AppendLatin1AsUtf8(std::string& out, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
        } else {
            // Bytes 0x80 to 0xFF take two UTF-8 bytes, e.g. 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (DecodeUtf8(text, i) < 0) {
            return false;
        }
    }
    return true;
}

TCodePage CodePageForLocale(std::string_view localeName) {
    // The language is the part before the first '_', '.' or '@', e.g. "ru_RU.UTF-8" gives "ru" and
    // 1251; a name with none of these is taken whole.
    const std::string_view lang = localeName.substr(0, localeName.find_first_of("_.@"));
    static const std::unordered_map<std::string_view, TCodePage> table = {
        {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
        {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251},
        {"bg", 1251}, {"sr", 1251}, {"mk", 1251}, {"kk", 1251}, {"ky", 1251}, {"mn", 1251},
        {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"he", 1255}, {"yi", 1255}, {"ar", 1256},
        {"fa", 1256}, {"ur", 1256}, {"lt", 1257}, {"lv", 1257}, {"et", 1257}, {"th", 874},
        {"ja", 932},  {"zh", 936},  {"ko", 949},  {"vi", 1258},
    };
    // Chinese locales naming Taiwan or Hong Kong get 950, and other "zh" names get 936 from the
    // table.
    if (lang == "zh" && (localeName.find("TW") != std::string_view::npos ||
                         localeName.find("HK") != std::string_view::npos)) {
        return 950;
    }
    auto it = table.find(lang);
    return it == table.end() ? 1252 : it->second;
}

bool IsKnownCodePage(TCodePage codePage) {
    // The lock is needed because Get may insert into the shared map.
    std::lock_guard lock(Cache().mutex);
    return Cache().Get("UTF-16LE", IconvName(codePage)) != reinterpret_cast<iconv_t>(-1);
}

TCodePage LegacyCodePage() {
    if (const char* env = std::getenv("TAVRIO_CODEPAGE"); env != nullptr && *env != '\0') {
        char* end = nullptr;
        // The value must be decimal digits only (end reaches the terminator), from 1 to 65535, and
        // known to iconv; anything else falls through to the locale variables.
        const long value = std::strtol(env, &end, 10);
        if (end != nullptr && *end == '\0' && value > 0 && value < 65536 &&
            IsKnownCodePage(static_cast<TCodePage>(value))) {
            return static_cast<TCodePage>(value);
        }
    }
    // The first non-empty variable in this order decides, and only its language counts, so
    // "ru_RU.UTF-8" still gives 1251.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* env = std::getenv(var); env != nullptr && *env != '\0') {
            return CodePageForLocale(env);
        }
    }
    return 1252;
}

std::u16string DecodeCodePage(std::string_view bytes, TCodePage codePage) {
    if (codePage == 65001) {
        return Utf8ToUtf16(bytes);
    }
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII maps each byte to one unit, so iconv and the lock are skipped.
    if (ascii) {
        return WidenBytes(bytes);
    }
    std::lock_guard lock(Cache().mutex);
    iconv_t cd = Cache().Get("UTF-16LE", IconvName(codePage));
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        cd = Cache().Get("UTF-16LE", "CP1252");
    }
    // Resets any shift state that an earlier call left in the shared descriptor.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::u16string out;
    out.reserve(bytes.size());
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char16_t buffer[512];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, (sizeof(buffer) - outLeft) / 2);
        // E2BIG only means the 512-unit buffer is full; its contents are already appended, and the
        // loop goes on.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // An undefined or truncated byte: substitute it and go on after it.
            out.push_back(kReplacement);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

std::string EncodeCodePage(std::u16string_view text, TCodePage codePage) {
    if (codePage == 65001) {
        return Utf16ToUtf8(text);
    }
    std::lock_guard lock(Cache().mutex);
    iconv_t cd = Cache().Get(IconvName(codePage), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        cd = Cache().Get("CP1252", "UTF-16LE");
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // One character at a time, so an unrepresentable one becomes exactly one '?'.
        size_t units = 1;
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) {
            units = 2;
        }
        // Each character starts from a reset state, so one failure does not carry over to the
        // next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data() + i));
        size_t inLeft = units * 2;
        char buffer[16];
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // A positive result counts irreversible conversions, which iconv made with a substitute,
        // so these also give '?'.
        if (rc == static_cast<size_t>(-1) || rc > 0) {
            out.push_back('?');
        } else {
            out.append(buffer, sizeof(buffer) - outLeft);
        }
        i += units - 1;
    }
    return out;
}

std::string DecodeFileText(std::string_view bytes) {
    // The BOM is dropped before the check, so it does not appear in UTF-8 results and is not
    // decoded as code page bytes.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return Utf16ToUtf8(DecodeCodePage(bytes, LegacyCodePage()));
}

std::u16string WidenBytes(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Bytes are read as unsigned char, so 0xE9 becomes U+00E9 rather than a sign-extended
        // value.
        out[i] = static_cast<unsigned char>(bytes[i]);
    }
    return out;
}

}  // namespace tavrio
