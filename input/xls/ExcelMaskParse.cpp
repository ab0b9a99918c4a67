/*
 * Turns number-format strings into token sections for TExcelMask, and builds one-section masks
 * from date and time pictures. Parse splits the format at semicolons that are outside quotes and
 * not escaped by a backslash, and keeps at most four sections. Each section is tokenized by
 * ParseSection, which hands bracket contents to ParseBracket, and then FinishSection adjusts it.
 * FinishSection inserts the NumberStart marker, sorts out points in date sections, clears the
 * number and date flags of text sections, and detects fractions. While tokenizing, ParseSection
 * remembers the previous date-time run, so an "m" after an hour reads as minutes and a month
 * number before seconds is turned into minutes.
 */
#include <algorithm>

#include "input/xls/ExcelMask.h"
#include "platform/Exception.h"

namespace tavrio {

namespace {

using K = TMaskTokenKind;

// ASCII-only: subtracting 32 maps 'a'..'z' onto 'A'..'Z', and every other character is returned
// unchanged.
char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

bool IsPlaceholder(K kind) {
    return kind == K::DigitZero || kind == K::DigitHash || kind == K::DigitSpace;
}

// Case-insensitive comparison of s at position i with an upper-case ASCII word.
bool MatchesAt(std::u16string_view s, size_t i, std::u16string_view word) {
    // Needs i <= s.size() so the unsigned subtraction cannot wrap; ParseSection only calls this
    // with i inside the string.
    if (s.size() - i < word.size()) {
        return false;
    }
    for (size_t k = 0; k < word.size(); ++k) {
        if (Upper(s[i + k]) != word[k]) {
            return false;
        }
    }
    return true;
}

// Only Literal and Comma tokens are given a character here, and the rest keep Char 0.
void AddToken(TMaskSection& section, K kind, char16_t c = 0) {
    TMaskToken token{kind};
    token.Char = c;
    section.Tokens.push_back(std::move(token));
}

// Empty text adds no token, so an empty pair of quotes or an empty currency symbol leaves nothing
// behind.
void AddText(TMaskSection& section, std::u16string text) {
    if (text.empty()) {
        return;
    }
    TMaskToken token{K::Text};
    token.Text = std::move(text);
    section.Tokens.push_back(std::move(token));
}

constexpr std::u16string_view kColors[] = {u"BLACK", u"CYAN",  u"MAGENTA", u"WHITE",
                                           u"BLUE",  u"GREEN", u"RED",     u"YELLOW"};

// The previous date-time run, for telling minutes from months.
enum class TRun { None, Hour, MonthNumber, Other };

// Bracket content such as [Red], [h], [$USD-409], [>100].
void ParseBracket(std::u16string_view content, TMaskSection& section, TRun& lastRun) {
    // This upper-cased copy is used for the elapsed-time letters and colour names; the currency
    // branch reads the untouched content so that its case is kept.
    std::u16string upper(content);
    for (char16_t& c : upper) {
        c = Upper(c);
    }
    const auto allOf = [&](char16_t letter) {
        return !upper.empty() &&
               std::all_of(upper.begin(), upper.end(), [&](char16_t c) { return c == letter; });
    };
    // [h], [mm], [ss] and longer runs of one letter: Width is the run length, so "[hhh]" gives
    // ElapsedHours of width 3. An hour sets lastRun to Hour, so the "mm" in "[h]:mm" reads as
    // minutes.
    if (allOf(u'H') || allOf(u'M') || allOf(u'S')) {
        TMaskToken token{upper[0] == u'H'   ? K::ElapsedHours
                         : upper[0] == u'M' ? K::ElapsedMinutes
                                            : K::ElapsedSeconds};
        token.Width = static_cast<int>(upper.size());
        section.Tokens.push_back(std::move(token));
        section.DateTime = true;
        lastRun = upper[0] == u'H' ? TRun::Hour : TRun::Other;
        return;
    }
    for (int i = 0; i < 8; ++i) {
        // Whole-name match; the colour number is the list index plus one, so [Red] gives 7.
        if (upper == kColors[i]) {
            section.Color = i + 1;
            return;
        }
    }
    if (!content.empty() && content[0] == u'$') {
        // Currency: the symbol between $ and the locale code; the original letter case is kept.
        const size_t minus = content.find(u'-');
        // With no minus the whole content, $ included, becomes text; "[$USD-409]" has its minus at
        // 4 and yields "USD".
        if (minus == std::u16string_view::npos) {
            AddText(section, std::u16string(content));
        } else {
            AddText(section, std::u16string(content.substr(1, minus - 1)));
        }
    }
    // Anything else (conditions, locale codes) is ignored.
}

void ParseSection(std::u16string_view s, TMaskSection& section) {
    // lastRun is changed only by date-time runs and brackets, so literals such as ':' between "h"
    // and "mm" do not break the hour-minute link. monthToken is the index of the last one- or
    // two-letter month run.
    TRun lastRun = TRun::None;
    size_t monthToken = 0;
    bool pendingComma = false;
    size_t i = 0;
    while (i < s.size()) {
        const char16_t c = s[i];
        // Lower-cases ASCII letters so that one switch serves both cases, while c keeps the
        // original case for literals and the exponent's Char.
        const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        switch (lower) {
            case u'"': {
                const size_t close = s.find(u'"', i + 1);
                // An unclosed quote ends this section's parse, and everything after it is dropped.
                if (close == std::u16string_view::npos) {
                    return;
                }
                AddText(section, std::u16string(s.substr(i + 1, close - i - 1)));
                i = close + 1;
                continue;
            }
            case u'#':
            case u'0':
            case u'?':
                AddToken(section, c == u'#'   ? K::DigitHash
                                  : c == u'0' ? K::DigitZero
                                              : K::DigitSpace);
                // Placeholders after the decimal point count as decimals. A comma followed by a
                // placeholder means grouping, and each placeholder resets ScalingCommas, so only
                // commas after the last placeholder scale: "#,##0,," gives Thousands and
                // ScalingCommas 2.
                if (section.HasDecimal) {
                    ++section.Decimals;
                }
                if (pendingComma) {
                    section.Thousands = true;
                }
                pendingComma = false;
                section.ScalingCommas = 0;
                ++i;
                continue;
            case u'.':
                // Only the first point is the decimal point; later points stay literal.
                if (section.HasDecimal) {
                    AddToken(section, K::Literal, c);
                } else {
                    section.HasDecimal = true;
                    // The point's token index at this moment; FinishSection shifts it when it
                    // inserts NumberStart.
                    section.DecimalPos = static_cast<int>(section.Tokens.size());
                    AddToken(section, K::DecimalPoint);
                }
                ++i;
                continue;
            case u',':
                AddToken(section, K::Comma, c);
                ++section.ScalingCommas;
                pendingComma = true;
                ++i;
                continue;
            case u'%':
                section.Percent = true;
                AddToken(section, K::Percent);
                ++i;
                continue;
            case u'@':
                // @ adds no token and only marks the section as text.
                section.IsText = true;
                ++i;
                continue;
            case u'[': {
                const size_t close = s.find(u']', i + 1);
                // An unclosed bracket also ends the section's parse.
                if (close == std::u16string_view::npos) {
                    return;
                }
                ParseBracket(s.substr(i + 1, close - i - 1), section, lastRun);
                i = close + 1;
                continue;
            }
            case u'\\':
                if (i + 1 < s.size()) {
                    AddText(section, std::u16string(1, s[i + 1]));
                }
                // Skips the backslash and the escaped character; a trailing backslash moves i past
                // the end and stops the loop.
                i += 2;
                continue;
            case u'_':
                // "_x" writes nothing: both the underscore and the character after it are skipped.
                i += 2;
                continue;
            case u'*':
                // Only the star is skipped, and the character after it is then parsed like any
                // other.
                ++i;
                continue;
            case u'e':
                // Only E+ or E- is an exponent; an 'e' without a sign falls through and becomes a
                // literal.
                if (i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
                    TMaskToken token{K::Exponent};
                    token.Char = c;
                    token.Sign = s[i + 1];
                    section.Tokens.push_back(std::move(token));
                    section.HasExponent = true;
                    i += 2;
                    continue;
                }
                break;
            case u'g':
                if (MatchesAt(s, i, u"GENERAL")) {
                    AddToken(section, K::General);
                    section.HasGeneral = true;
                    i += 7;
                    continue;
                }
                break;
            case u'a': {
                K kind;
                size_t length;
                // Only the exact lower-case "am/pm" is lower case, and any other mix of cases
                // counts as upper. For A/P the case comes from the first letter alone.
                if (s.substr(i, 5) == u"am/pm") {
                    kind = K::AmPmLower;
                    length = 5;
                } else if (MatchesAt(s, i, u"AM/PM")) {
                    kind = K::AmPmUpper;
                    length = 5;
                } else if (MatchesAt(s, i, u"A/P")) {
                    kind = c == u'a' ? K::APLower : K::APUpper;
                    length = 3;
                } else {
                    break;
                }
                AddToken(section, kind);
                // The most recent hour token before the marker becomes its 12-hour kind; hours
                // written after the marker stay 24-hour.
                for (auto it = section.Tokens.rbegin(); it != section.Tokens.rend(); ++it) {
                    if (it->Kind == K::Hour || it->Kind == K::Hour2) {
                        it->Kind = it->Kind == K::Hour ? K::Hour12 : K::Hour12Two;
                        break;
                    }
                }
                i += length;
                continue;
            }
            case u'y':
            case u'm':
            case u'd':
            case u'h':
            case u's': {
                size_t n = 1;
                // Counts the run of the same letter in either case, so "yyyy" gives n = 4 and "Mm"
                // gives n = 2.
                while (i + n < s.size() && (s[i + n] | 0x20) == lower) {
                    ++n;
                }
                section.DateTime = true;
                K kind;
                TRun run = TRun::Other;
                if (lower == u'y') {
                    kind = n <= 2 ? K::Year2 : K::Year4;
                } else if (lower == u'm') {
                    // After an hour run, m is minutes. Otherwise a month is chosen by length, with
                    // five or more letters giving MonthLetter. Month numbers record their token
                    // index so that a later seconds run can rewrite them.
                    if (lastRun == TRun::Hour) {
                        kind = n == 1 ? K::Minute : K::Minute2;
                    } else {
                        static constexpr K kMonths[] = {K::Month, K::Month2, K::MonthShort,
                                                        K::MonthLong, K::MonthLetter};
                        kind = kMonths[std::min<size_t>(n, 5) - 1];
                        if (n <= 2) {
                            run = TRun::MonthNumber;
                            monthToken = section.Tokens.size();
                        }
                    }
                } else if (lower == u'd') {
                    static constexpr K kDays[] = {K::Day, K::Day2, K::DayShort, K::DayLong};
                    kind = kDays[std::min<size_t>(n, 4) - 1];
                } else if (lower == u'h') {
                    kind = n == 1 ? K::Hour : K::Hour2;
                    run = TRun::Hour;
                } else {
                    // A one- or two-letter month directly before a seconds run is minutes, as in
                    // "mm:ss", so it is rewritten here.
                    if (lastRun == TRun::MonthNumber) {
                        TMaskToken& month = section.Tokens[monthToken];
                        month.Kind = month.Kind == K::Month ? K::Minute : K::Minute2;
                    }
                    kind = n == 1 ? K::Second : K::Second2;
                }
                AddToken(section, kind);
                lastRun = run;
                i += n;
                continue;
            }
            default:
                break;
        }
        // Unrecognized characters, and letters whose special form did not match, become literals
        // in their original case.
        AddToken(section, K::Literal, c);
        ++i;
    }
}

// Marks "# ?/?", "?/8" and the like as fraction sections.
void FindFraction(TMaskSection& section) {
    // Fractions are looked for only in sections with no date, exponent, decimal point or text.
    if (section.DateTime || section.HasExponent || section.HasDecimal || section.IsText) {
        return;
    }
    const auto& t = section.Tokens;
    const int count = static_cast<int>(t.size());
    // The first '/' literal that has a placeholder before it and a token after it decides the
    // layout.
    for (int slash = 1; slash + 1 < count; ++slash) {
        if (t[slash].Kind != K::Literal || t[slash].Char != u'/' ||
            !IsPlaceholder(t[slash - 1].Kind)) {
            continue;
        }
        TFractionLayout layout;
        int first = slash - 1;
        while (first > 0 && IsPlaceholder(t[first - 1].Kind)) {
            --first;
        }
        int last = slash;
        int placeholders = 0;
        int fixed = 0;
        while (last + 1 < count && IsPlaceholder(t[last + 1].Kind) && fixed == 0) {
            ++last;
            ++placeholders;
        }
        // A written denominator ("?/8", "?/100": its zeros parse as placeholders).
        while (placeholders == 0 && last + 1 < count && fixed < 100000) {
            const TMaskToken& next = t[last + 1];
            if (next.Kind == K::Literal && next.Char >= u'1' && next.Char <= u'9') {
                fixed = fixed * 10 + (next.Char - u'0');
            } else if (next.Kind == K::DigitZero && fixed > 0) {
                fixed *= 10;
            } else {
                break;
            }
            ++last;
        }
        // A slash with no denominator ends the search, and later slashes are not tried.
        if (placeholders == 0 && fixed == 0) {
            return;
        }
        // Whole-number placeholders: before the numerator, separated by literals only.
        int k = first - 1;
        while (k >= 0 &&
               (t[k].Kind == K::Literal || t[k].Kind == K::Text || t[k].Kind == K::NumberStart)) {
            --k;
        }
        if (k >= 0 && IsPlaceholder(t[k].Kind)) {
            layout.Mixed = true;
            while (k > 0 && IsPlaceholder(t[k - 1].Kind)) {
                --k;
            }
            first = k;
        }
        layout.First = first;
        layout.Last = last;
        int limit = 1;
        for (int p = 0; p < std::min(placeholders, 5); ++p) {
            limit *= 10;
        }
        layout.MaxDenominator = limit - 1;
        layout.FixedDenominator = fixed;
        section.Fraction = layout;
        section.IsFraction = true;
        return;
    }
}

void FinishSection(TMaskSection& section, int index) {
    auto& tokens = section.Tokens;
    // A placeholder found first clears DateTime, making the section numeric. A point found first,
    // as in "ss.00", keeps it a date-time section.
    const auto first = std::find_if(tokens.begin(), tokens.end(), [](const TMaskToken& t) {
        return IsPlaceholder(t.Kind) || t.Kind == K::DecimalPoint;
    });
    if (first != tokens.end()) {
        if (IsPlaceholder(first->Kind)) {
            section.DateTime = false;
        }
        tokens.insert(first, TMaskToken{K::NumberStart});
        // The insertion is at or before the decimal point, so the point's index moves up by one.
        if (section.DecimalPos >= 0) {
            ++section.DecimalPos;
        }
    }
    section.ScalingCommas = std::min(section.ScalingCommas, 4);
    section.Zero = index == 2;
    // Text sections drop their number and date flags, but their tokens are kept.
    if (section.IsText) {
        section.Thousands = section.HasDecimal = section.Percent = section.HasExponent =
            section.DateTime = false;
    }
    if (section.DateTime) {
        // In dates a point followed by zeros shows fractions of a second ("ss.00"); any other
        // point is itself ("dd.mm.yyyy").
        for (size_t k = 0; k < tokens.size(); ++k) {
            TMaskToken& token = tokens[k];
            if (token.Kind != K::DecimalPoint &&
                !(token.Kind == K::Literal && token.Char == u'.')) {
                continue;
            }
            int zeros = 0;
            while (k + 1 + zeros < tokens.size() && tokens[k + 1 + zeros].Kind == K::DigitZero) {
                ++zeros;
            }
            token.Kind = zeros > 0 ? K::DecimalPoint : K::Literal;
            token.Char = u'.';
            section.SubSecondDigits = std::max(section.SubSecondDigits, std::min(zeros, 3));
        }
    }
    FindFraction(section);
}

}  // namespace

TExcelMask TExcelMask::Parse(std::u16string_view format) {
    // Any string of 256 characters or more throws before any parsing.
    if (format.size() >= 256) {
        throw TException("Format string more than 255 characthers");
    }
    TExcelMask mask;
    mask.FSizeFormat = format == u"##,_b_y_t_e_s";
    size_t start = 0;
    bool quoted = false;
    // i runs up to the string's size so that the last section ends at the end of the string.
    // "0;-0;" gives three sections, the third empty, and text after the fourth section is ignored.
    for (size_t i = 0; i <= format.size() && mask.FSectionCount < 4; ++i) {
        if (i < format.size()) {
            const char16_t c = format[i];
            if (c == u'"') {
                quoted = !quoted;
                continue;
            }
            // The character after an unquoted backslash is skipped, so an escaped ';' does not
            // split the format.
            if (c == u'\\' && !quoted && i + 1 < format.size()) {
                ++i;
                continue;
            }
            if (c != u';' || quoted) {
                continue;
            }
        }
        const size_t end = std::min(i, format.size());
        TMaskSection& section = mask.FSections[mask.FSectionCount];
        ParseSection(format.substr(start, end - start), section);
        FinishSection(section, mask.FSectionCount);
        ++mask.FSectionCount;
        start = end + 1;
    }
    return mask;
}

// Picture letters are case-sensitive: M is month and m is minute, h is 12-hour and H is 24-hour.
// Runs of M stop at four letters, and a single y is YearShort.
TExcelMask TExcelMask::FromPicture(std::u16string_view picture) {
    TExcelMask mask;
    TMaskSection& section = mask.FSections[0];
    mask.FSectionCount = 1;
    section.DateTime = true;
    size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            const size_t close = picture.find(u'\'', i + 1);
            // Two quotes in a row write one quote; an unclosed quote takes the rest of the picture
            // as text.
            if (close == i + 1) {
                AddText(section, u"'");
                i += 2;
                continue;
            }
            const size_t end = close == std::u16string_view::npos ? picture.size() : close;
            AddText(section, std::u16string(picture.substr(i + 1, end - i - 1)));
            i = end + 1;
            continue;
        }
        size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == c) {
            ++n;
        }
        K kind;
        switch (c) {
            case u'd': {
                static constexpr K kDays[] = {K::Day, K::Day2, K::DayShort, K::DayLong};
                kind = kDays[std::min<size_t>(n, 4) - 1];
                break;
            }
            case u'M': {
                static constexpr K kMonths[] = {K::Month, K::Month2, K::MonthShort, K::MonthLong};
                kind = kMonths[std::min<size_t>(n, 4) - 1];
                break;
            }
            case u'y':
                kind = n == 1 ? K::YearShort : n == 2 ? K::Year2 : K::Year4;
                break;
            case u'h':
                kind = n == 1 ? K::Hour12 : K::Hour12Two;
                break;
            case u'H':
                kind = n == 1 ? K::Hour : K::Hour2;
                break;
            case u'm':
                kind = n == 1 ? K::Minute : K::Minute2;
                break;
            case u's':
                kind = n == 1 ? K::Second : K::Second2;
                break;
            case u't':
                kind = n == 1 ? K::LocaleAmPmFirst : K::LocaleAmPm;
                break;
            case u'g':
                i += n;  // era: not shown
                continue;
            default:
                // Every character of an unknown run becomes its own literal token.
                for (size_t k = 0; k < n; ++k) {
                    AddToken(section, K::Literal, c);
                }
                i += n;
                continue;
        }
        AddToken(section, kind);
        i += n;
    }
    return mask;
}

bool TExcelMask::ShowsCalendarDay() const {
    if (!IsDateTime()) {
        return false;
    }
    // Only section 0 is checked. Months rewritten to minutes count as times, so "mm:ss" shows no
    // calendar day.
    for (const TMaskToken& token : FSections[0].Tokens) {
        switch (token.Kind) {
            case TMaskTokenKind::YearShort:
            case TMaskTokenKind::Year2:
            case TMaskTokenKind::Year4:
            case TMaskTokenKind::Month:
            case TMaskTokenKind::Month2:
            case TMaskTokenKind::MonthShort:
            case TMaskTokenKind::MonthLong:
            case TMaskTokenKind::MonthLetter:
            case TMaskTokenKind::Day:
            case TMaskTokenKind::Day2:
            case TMaskTokenKind::DayShort:
            case TMaskTokenKind::DayLong:
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace tavrio
