/*
 * Tests text conversion between UTF-8, UTF-16 and legacy code pages. This covers replacement of
 * ill-formed input, decoding file text with or without a BOM, and choosing a code page from a
 * locale name.
 */
#include "platform/TextConvert.h"

#include <gtest/gtest.h>

namespace tavrio {
namespace {

TEST(TextConvert, Utf8RoundTripKeepsEveryCharacter) {
    const std::string text = "Zoë Ärger \xD0\x9C\xD0\xB8\xD1\x80 \xE4\xB8\xAD \xF0\x9F\x98\x80";
    const std::u16string wide = Utf8ToUtf16(text);
    // Ascii letters, spaces and each non-surrogate character take one unit, and the emoji takes
    // two.
    EXPECT_EQ(wide.size(), 18u);  // the emoji is a surrogate pair
    EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(TextConvert, IllFormedInputBecomesReplacementCharacters) {
    // Each byte that can't start or continue a valid sequence becomes one U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xE4\xB8"), u"\uFFFD\uFFFD");   // truncated sequence
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");   // overlong
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // encoded surrogate
}

TEST(TextConvert, LegacyCodePages) {
    EXPECT_EQ(DecodeCodePage("\xCC\xE8\xF0", 1251), u"Мир");
    EXPECT_EQ(DecodeCodePage("caf\xE9", 1252), u"café");
    EXPECT_EQ(DecodeCodePage("\x80", 1252), u"€");
    EXPECT_EQ(DecodeCodePage("\x81", 1252), u"\uFFFD");  // undefined in 1252
    EXPECT_EQ(DecodeCodePage("\x82\xA0", 932), u"\u3042");
    // Under 1200 each byte maps to the character of the same value.
    EXPECT_EQ(DecodeCodePage("caf\xE9", 1200), u"café");
    EXPECT_EQ(EncodeCodePage(u"Мир", 1251), "\xCC\xE8\xF0");
    // Characters with no byte in the target page become '?'.
    EXPECT_EQ(EncodeCodePage(u"a中b", 1252), "a?b");
}

TEST(TextConvert, FileTextIsUtf8OrLegacy) {
    // A leading BOM is dropped, and valid UTF-8 passes unchanged.
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBFplain"), "plain");
    EXPECT_EQ(DecodeFileText("Zo\xC3\xAB"), "Zo\xC3\xAB");
    // Text that isn't valid UTF-8 is decoded with the code page named in TAVRIO_CODEPAGE.
    setenv("TAVRIO_CODEPAGE", "1251", 1);
    EXPECT_EQ(DecodeFileText("\xCC\xE8\xF0"), "Мир");
    unsetenv("TAVRIO_CODEPAGE");
}

TEST(TextConvert, CodePageOfLocale) {
    // Only the language and region part decides the code page, and "C" and "POSIX" fall back to
    // 1252.
    EXPECT_EQ(CodePageForLocale("ru_RU.UTF-8"), 1251);
    EXPECT_EQ(CodePageForLocale("pl_PL"), 1250);
    EXPECT_EQ(CodePageForLocale("zh_TW.UTF-8"), 950);
    EXPECT_EQ(CodePageForLocale("C"), 1252);
    EXPECT_EQ(CodePageForLocale("POSIX"), 1252);
}

}  // namespace
}  // namespace tavrio
