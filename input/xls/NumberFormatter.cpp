/*
 * Turns a number and its format into display text, going first by format index for a few fixed
 * indexes and then by the format string. Parsed masks live in a per-formatter cache. Find serves
 * Render and the date checks through a ring of recent hits and a bounded map that may be cleared.
 * Prepare keeps its masks in a second map that is never cleared, so the mask pointer in a
 * TPrepared stays valid. RenderInto falls back to Render whenever a prepared format has no mask.
 */
#include "input/xls/NumberFormatter.h"

#include <array>
#include <cmath>
#include <unordered_map>

#include "input/xls/DecimalDigits.h"
#include "input/xls/ExcelMask.h"
#include "input/xls/Fraction.h"
#include "input/xls/NumberLocale.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// A workbook has at most a few hundred formats; the bound only stops a hostile stream of
// distinct strings from growing the cache without end.
constexpr size_t kCacheLimit = 1024;

}  // namespace

// Setting bit 0x20 folds A-Z onto a-z and leaves any other unit unable to match, so "GENERAL" and
// "General" match while "Generals" fails on length.
bool IsGeneralWord(std::u16string_view format) {
    static constexpr std::u16string_view kWord = u"general";
    if (format.size() != kWord.size()) {
        return false;
    }
    for (size_t i = 0; i < kWord.size(); ++i) {
        if ((format[i] | 0x20) != kWord[i]) {
            return false;
        }
    }
    return true;
}

struct TNumberFormatter::Cache {
    TNumberLocale Locale;
    TExcelMask Scientific = TExcelMask::Parse(u"0.00E+00");
    TExcelMask ShortDate;
    TExcelMask ShortTime;
    std::unordered_map<std::u16string, TExcelMask> Masks;
    // The masks used last, for rows whose columns take turns among a few formats; checked
    // before hashing the format string.
    struct Recent {
        // These pointers aim at a key and value inside Masks, whose nodes keep their addresses
        // across rehashing, so they hold until Masks is cleared.
        const std::u16string* Key = nullptr;
        const TExcelMask* Mask = nullptr;
    };
    std::array<Recent, 8> Recents{};
    std::size_t NextRecent = 0;
    // Masks handed out by Prepare: never dropped while the formatter lives.
    std::unordered_map<std::u16string, std::unique_ptr<TExcelMask>> Prepared;

    const TExcelMask& Find(std::u16string_view format) {
        for (const Recent& recent : Recents) {
            if (recent.Key != nullptr && *recent.Key == format) {
                return *recent.Mask;
            }
        }
        std::u16string key(format);
        auto it = Masks.find(key);
        if (it == Masks.end()) {
            TExcelMask mask = TExcelMask::Parse(format);
            // The whole map is dropped, and Recents with it, because the ring's pointers would
            // dangle.
            if (Masks.size() >= kCacheLimit) {
                Masks.clear();
                Recents.fill(Recent{});
            }
            it = Masks.emplace(std::move(key), std::move(mask)).first;
        }
        // Each lookup overwrites the next slot in turn, so the ring holds the last eight masks
        // asked for.
        Recents[NextRecent] = Recent{&it->first, &it->second};
        NextRecent = (NextRecent + 1) % Recents.size();
        return it->second;
    }
};

TNumberFormatter::TNumberFormatter(const TRegionalSettings& settings, bool date1904)
    : FSettings(settings), FDate1904(date1904), FCache(std::make_unique<Cache>()) {
    // The short date and time masks come from the regional pictures rather than from any format
    // string.
    FCache->Locale = TNumberLocale::From(settings);
    FCache->ShortDate = TExcelMask::FromPicture(Utf8ToUtf16(settings.ShortDateFormat));
    FCache->ShortTime = TExcelMask::FromPicture(Utf8ToUtf16(settings.ShortTimeFormat));
}

TNumberFormatter::~TNumberFormatter() = default;

std::u16string TNumberFormatter::Render(int formatIndex, std::u16string_view formatString,
                                        double value) {
    std::u16string out;
    // Infinite and NaN values show as #NUM! under every format.
    if (!std::isfinite(value)) {
        out = u"#NUM!";
        return out;
    }
    const TNumberLocale& locale = FCache->Locale;
    // These indexes ignore formatString: 11 uses the fixed "0.00E+00" mask, 12 and 13 call
    // AppendFraction with 9 or 99, and 14 and 20 use the regional short date and time masks.
    switch (formatIndex) {
        case 11:
            FCache->Scientific.Render(value, locale, FDate1904, out);
            return out;
        case 12:
        case 13:
            AppendFraction(out, value, formatIndex == 12 ? 9 : 99, true, locale.DecimalSeparator);
            return out;
        case 14:
            FCache->ShortDate.Render(value, locale, FDate1904, out);
            return out;
        case 20:
            FCache->ShortTime.Render(value, locale, FDate1904, out);
            return out;
        default:
            break;
    }
    // An empty string or the word General takes the general form without parsing a mask.
    if (formatString.empty() || IsGeneralWord(formatString)) {
        AppendGeneralNumber(out, value, locale.DecimalSeparator);
        return out;
    }
    // The reference holds only until a later Find clears the map, so it is used at once.
    const TExcelMask& mask = FCache->Find(formatString);
    out.reserve(24);
    mask.Render(value, locale, FDate1904, out);
    return out;
}

TNumberFormatter::TPrepared TNumberFormatter::Prepare(int formatIndex,
                                                      std::u16string_view formatString) {
    // Bounded like the cache: past it, formats are rendered the ordinary way.
    constexpr std::size_t kPreparedLimit = 4096;
    TPrepared prepared;
    prepared.FormatIndex = formatIndex;
    // These indexes get no mask, so RenderInto sends them back through Render's switch.
    switch (formatIndex) {
        case 11:
        case 12:
        case 13:
        case 14:
        case 20:
            return prepared;
        default:
            break;
    }
    if (formatString.empty() || IsGeneralWord(formatString)) {
        prepared.General = true;
        return prepared;
    }
    if (formatString.size() >= 256) {
        return prepared;  // fails on every rendering, as it must
    }
    std::u16string key(formatString);
    auto it = FCache->Prepared.find(key);
    if (it == FCache->Prepared.end()) {
        if (FCache->Prepared.size() >= kPreparedLimit) {
            return prepared;
        }
        // The mask sits behind a unique_ptr whose address a TPrepared keeps for the formatter's
        // life.
        auto mask = std::make_unique<TExcelMask>(TExcelMask::Parse(formatString));
        it = FCache->Prepared.emplace(std::move(key), std::move(mask)).first;
    }
    prepared.Mask = it->second.get();
    return prepared;
}

std::u16string TNumberFormatter::Render(const TPrepared& prepared, std::u16string_view formatString,
                                        double value) {
    std::u16string out;
    RenderInto(prepared, formatString, value, out);
    return out;
}

void TNumberFormatter::RenderInto(const TPrepared& prepared, std::u16string_view formatString,
                                  double value, std::u16string& out) {
    // Non-finite values and preparations without a mask take the full Render path, which replaces
    // out. The other path clears out and keeps its capacity.
    if (!std::isfinite(value) || (!prepared.General && prepared.Mask == nullptr)) {
        out = Render(prepared.FormatIndex, formatString, value);
        return;
    }
    out.clear();
    if (prepared.General) {
        AppendGeneralNumber(out, value, FCache->Locale.DecimalSeparator);
    } else {
        out.reserve(24);
        prepared.Mask->Render(value, FCache->Locale, FDate1904, out);
    }
}

std::u16string TNumberFormatter::General(double value) const {
    std::u16string out;
    if (!std::isfinite(value)) {
        out = u"#NUM!";
    } else {
        AppendGeneralNumber(out, value, FCache->Locale.DecimalSeparator);
    }
    return out;
}

// Fixed indexes answer without parsing. Empty, General and overlong strings are not parsed and
// count as neither date nor time.
bool TNumberFormatter::IsDateTimeFormat(int formatIndex, std::u16string_view formatString) {
    switch (formatIndex) {
        case 14:
        case 20:
            return true;
        case 11:
        case 12:
        case 13:
            return false;
        default:
            break;
    }
    if (formatString.empty() || IsGeneralWord(formatString) || formatString.size() >= 256) {
        return false;
    }
    return FCache->Find(formatString).IsDateTime();
}

// Indexes 11 to 13 are not listed here, so they fall through to the string check.
bool TNumberFormatter::ShowsCalendarDay(int formatIndex, std::u16string_view formatString) {
    switch (formatIndex) {
        case 14:
            return true;
        case 20:
            return false;
        default:
            break;
    }
    // Strings that are not parsed answer true, as the header gives for General.
    if (formatString.empty() || IsGeneralWord(formatString) || formatString.size() >= 256) {
        return true;
    }
    return FCache->Find(formatString).ShowsCalendarDay();
}

}  // namespace tavrio
