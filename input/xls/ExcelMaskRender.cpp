/*
 * Renders a double through a parsed format mask into UTF-16 text, appending to `out`.
 * TExcelMask::Render picks one section by sign and zero, then hands it to exactly one renderer:
 * date/time, scientific, fraction, general-only or plain number. The plain number and scientific
 * renderers first build a digit string, then walk the mask's tokens to place those digits between
 * literals. The integer part is walked right to left and the fraction part left to right. Sections
 * whose date decoding fails, or that are empty or text-only, fall back to the general form of the
 * original signed value.
 */
#include <algorithm>
#include <cmath>

#include "input/xls/DecimalDigits.h"
#include "input/xls/ExcelDateTime.h"
#include "input/xls/ExcelMask.h"
#include "input/xls/Fraction.h"

namespace tavrio {

namespace {

using K = TMaskTokenKind;

// The three digit placeholder kinds (zero, hash, space); only these consume characters of the
// digit string.
bool IsPlaceholder(K kind) {
    return kind == K::DigitZero || kind == K::DigitHash || kind == K::DigitSpace;
}

// Always writes exactly two digits, the tens and units of `value`, so 7 gives "07" and 123 gives
// "23".
void AppendTwo(std::u16string& out, int value) {
    out.push_back(static_cast<char16_t>(u'0' + value / 10 % 10));
    out.push_back(static_cast<char16_t>(u'0' + value % 10));
}

// Single digits go out unpadded, as one character; larger values go through AppendInteger.
void AppendSmall(std::u16string& out, int value) {
    if (value >= 10) {
        AppendInteger(out, value);
    } else {
        out.push_back(static_cast<char16_t>(u'0' + value));
    }
}

// The digit string S of a number section: integer digits (grouped or not), decimal separator,
// decimals. IntEnd is where the integer part ends. The sign is not part of it: a negative number
// under a section without its own negative form starts with a minus sign, before any literal
// ("-$5" under "$0"), so no placeholder or literal ever splits it from the digits.
struct TDigitString {
    std::u16string Text;
    size_t IntEnd = 0;
    // Index of the first decimal digit, just past the separator; equal to IntEnd and to
    // Text.size() when there are no decimals.
    size_t FracStart = 0;
};

// Writes the integer part: tokens [first, last] walked right to left, placing S's characters
// from IntEnd - 1 backwards. With `mantissa`, literals between placeholders are dropped: a
// mantissa never has more digits than placeholders, so they could only split it ("# #0.0E+0").
void WalkInteger(const std::vector<TMaskToken>& tokens, int first, int last, const TDigitString& s,
                 bool mantissa, std::u16string& out) {
    // The first pass finds the span of placeholders and sizes the output: every digit of the
    // integer part plus one character per token (or the text length), which bounds what the second
    // pass writes.
    int firstPlaceholder = -1;
    int lastPlaceholder = -1;
    size_t need = s.IntEnd;
    for (int k = first; k <= last; ++k) {
        const TMaskToken& token = tokens[k];
        need += token.Kind == K::Text ? token.Text.size() : 1;
        if (IsPlaceholder(token.Kind)) {
            if (firstPlaceholder < 0) {
                firstPlaceholder = k;
            }
            lastPlaceholder = k;
        }
    }
    // Written right to left from the end of a buffer that holds everything the walk can write.
    char16_t stackBuffer[256];
    std::u16string heap;
    char16_t* buffer = stackBuffer;
    // Long digit strings or masks move the buffer to the heap; `end` then sits at exactly `need`
    // characters, otherwise at the end of the stack buffer.
    if (need > std::size(stackBuffer)) {
        heap.resize(need);
        buffer = heap.data();
    }
    char16_t* const end = buffer + std::max(need, std::size(stackBuffer));
    char16_t* w = end;
    // Index of the next digit to place, moving leftwards; it drops below zero once every integer
    // digit is placed.
    long long p = static_cast<long long>(s.IntEnd) - 1;
    const char16_t* text = s.Text.data();
    for (int k = last; k >= first; --k) {
        const TMaskToken& token = tokens[k];
        switch (token.Kind) {
            case K::Literal:
            case K::Text:
                if (mantissa && k > firstPlaceholder && k < lastPlaceholder) {
                    break;
                }
                if (token.Kind == K::Literal) {
                    *--w = token.Char;
                } else {
                    w -= token.Text.size();
                    std::copy(token.Text.begin(), token.Text.end(), w);
                }
                break;
            // A hash writes nothing once digits run out, so "#0" for 5 gives "5".
            case K::DigitHash:
                if (p >= 0) {
                    *--w = text[p--];
                }
                break;
            // Past the digits, a space placeholder pads with a blank and a zero placeholder with
            // '0', so "000" for 5 gives "005".
            case K::DigitSpace:
                *--w = p >= 0 ? text[p--] : u' ';
                break;
            case K::DigitZero:
                *--w = p >= 0 ? text[p--] : u'0';
                break;
            case K::Percent:
                *--w = u'%';
                break;
            // Dumps every digit not yet placed at this point, so a number with more integer digits
            // than placeholders keeps all of them, the excess landing here.
            case K::NumberStart:
                w -= p + 1;
                std::copy(text, text + p + 1, w);
                p = -1;
                break;
            default:
                break;
        }
    }
    out.append(w, end);
}

// Writes the fraction part: tokens [first, last] left to right from the decimal point.
void WalkFraction(const std::vector<TMaskToken>& tokens, int first, int last, const TDigitString& s,
                  const TNumberLocale& locale, std::u16string& out) {
    // Starts at the first decimal digit; once the digit string is exhausted, hashes write nothing
    // and the other placeholders pad.
    size_t p = s.FracStart;
    const std::u16string& text = s.Text;
    for (int k = first; k <= last; ++k) {
        const TMaskToken& token = tokens[k];
        switch (token.Kind) {
            // The decimal point always writes the locale separator, even when no decimal digits
            // follow.
            case K::DecimalPoint:
                out.append(locale.DecimalSeparator);
                break;
            case K::DigitHash:
                if (p < text.size()) {
                    out.push_back(text[p++]);
                }
                break;
            case K::DigitSpace:
                out.push_back(p < text.size() ? text[p++] : u' ');
                break;
            case K::DigitZero:
                out.push_back(p < text.size() ? text[p++] : u'0');
                break;
            case K::Literal:
                out.push_back(token.Char);
                break;
            case K::Text:
                out.append(token.Text);
                break;
            case K::Percent:
                out.push_back(u'%');
                break;
            default:
                break;
        }
    }
}

// Writes only literal characters, text runs and percent signs of tokens [first, last];
// placeholders and other tokens are skipped.
void WriteLiterals(const std::vector<TMaskToken>& tokens, int first, int last,
                   std::u16string& out) {
    for (int k = first; k <= last; ++k) {
        const TMaskToken& token = tokens[k];
        if (token.Kind == K::Literal) {
            out.push_back(token.Char);
        } else if (token.Kind == K::Text) {
            out.append(token.Text);
        } else if (token.Kind == K::Percent) {
            out.push_back(u'%');
        }
    }
}

void MakeDigitString(const TDecimalDigits& digits, int decimals, std::u16string_view thousands,
                     const TNumberLocale& locale, TDigitString& s) {
    s.Text.clear();
    // IntEnd is found by counting back from the end, so AppendFixedDigits must write exactly
    // `decimals` digits after the separator. Example: "1,234.50" with 2 decimals and "." gives
    // IntEnd 5 and FracStart 6.
    AppendFixedDigits(s.Text, digits, decimals, thousands, locale.DecimalSeparator);
    if (decimals > 0) {
        s.IntEnd = s.Text.size() - decimals - locale.DecimalSeparator.size();
        s.FracStart = s.IntEnd + locale.DecimalSeparator.size();
    } else {
        s.IntEnd = s.FracStart = s.Text.size();
    }
}

void RenderNumber(const TMaskSection& section, double v, const TNumberLocale& locale,
                  std::u16string& out) {
    // Reused between calls, so the digits of long numbers cost no allocation.
    thread_local TDigitString s;
    // The thread-local buffer must be reset each call, since a Zero section leaves it empty and
    // the walks then write only padding and literals.
    s.Text.clear();
    s.IntEnd = s.FracStart = 0;
    if (!section.Zero) {
        // The sign is dropped here and written once as a leading minus. Each scaling comma divides
        // by 1000 and a percent multiplies by 100, so 1234567 under one scaling comma becomes
        // 1234.567 before rounding.
        double a = std::fabs(v);
        for (int k = 0; k < section.ScalingCommas; ++k) {
            a /= 1000;
        }
        if (section.Percent) {
            a *= 100;
        }
        TDecimalDigits digits = DecimalDigitsOf(a);
        RoundToDecimals(digits, section.Decimals);
        // The minus comes after rounding but is decided by `v`, so a tiny negative value that
        // rounds to zero still shows "-0".
        if (v < 0) {
            out.push_back(u'-');
        }
        MakeDigitString(digits, section.Decimals,
                        section.Thousands ? std::u16string_view(locale.ThousandSeparator)
                                          : std::u16string_view(),
                        locale, s);
    }
    const int count = static_cast<int>(section.Tokens.size());
    // Without a decimal point the whole token list is the integer part.
    const int pivot = section.DecimalPos >= 0 ? section.DecimalPos : count - 1;
    WalkInteger(section.Tokens, 0, pivot, s, false, out);
    if (section.DecimalPos >= 0) {
        WalkFraction(section.Tokens, section.DecimalPos, count - 1, s, locale, out);
    }
}

// Scientific sections such as 0.00E+00 and ##0.0E+0: the mantissa takes as many integer digits
// as it has integer placeholders; when those include # and number more than one, the exponent is
// a multiple of their count (engineering notation). The exponent shows at least as many digits
// as it has 0 placeholders, and its sign as the format says (E+ always, E- only when negative).
void RenderExponent(const TMaskSection& section, double v, const TNumberLocale& locale,
                    std::u16string& out) {
    const auto& tokens = section.Tokens;
    const int count = static_cast<int>(tokens.size());
    int ePos = 0;
    // Relies on the section holding an Exponent token; the scan has no bound of its own.
    while (tokens[ePos].Kind != K::Exponent) {
        ++ePos;
    }
    // A decimal point counts for the mantissa only when it comes before the exponent mark.
    const int point =
        section.DecimalPos >= 0 && section.DecimalPos < ePos ? section.DecimalPos : -1;
    int intPlaceholders = 0, fracPlaceholders = 0, expZeros = 0, lastExpToken = ePos;
    bool hash = false;
    for (int k = 0; k < ePos; ++k) {
        if (IsPlaceholder(tokens[k].Kind)) {
            if (point >= 0 && k > point) {
                ++fracPlaceholders;
            } else {
                ++intPlaceholders;
                hash = hash || tokens[k].Kind == K::DigitHash;
            }
        }
    }
    // lastExpToken ends at the last placeholder after the mark; tokens past it are written later
    // as trailing literals.
    for (int k = ePos + 1; k < count; ++k) {
        if (IsPlaceholder(tokens[k].Kind)) {
            expZeros += tokens[k].Kind == K::DigitZero ? 1 : 0;
            lastExpToken = k;
        }
    }
    // Engineering notation needs a hash among several integer placeholders; otherwise the step is
    // 1 and the mantissa keeps `lead` integer digits.
    const int step = hash && intPlaceholders > 1 ? intPlaceholders : 1;
    const int lead = std::max(intPlaceholders, 1);
    const double a = std::fabs(v);
    TDecimalDigits mantissa;
    int exponent = 0;
    if (a != 0) {
        TDecimalDigits digits = DecimalDigitsOf(a);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int e10 = digits.Exponent;
            // For step > 1 this floors e10 to a multiple of step, also for negatives. With
            // "##0.0E+0", 12345 (e10 4) gives exponent 3 and mantissa 12.3, and 0.0001234 (e10 -4)
            // gives exponent -6 and mantissa 123.4. For step 1, "0.00E+00" with 12345 gives
            // exponent 4 and mantissa 1.23.
            exponent = step > 1 ? (e10 >= 0 ? e10 / step : -((-e10 + step - 1) / step)) * step
                                : e10 - (lead - 1);
            mantissa = digits;
            mantissa.Exponent = e10 - exponent;
            RoundToDecimals(mantissa, fracPlaceholders);
            const int limit = step > 1 ? step : lead;
            // Stops unless rounding pushed the leading digit up to the limit. Example: 9.999 under
            // "0.00E+00" rounds to 10.00, so the retry uses 1 x 10^1 and gives "1.00E+01". Two
            // attempts always suffice.
            if (mantissa.Count == 0 || mantissa.Exponent < limit) {
                break;
            }
            // Rounding carried into a new digit (9.99 -> 10.0): start again from the power.
            digits.Count = 1;
            digits.Digits[0] = '1';
            digits.Exponent = e10 + 1;
        }
    }
    TDigitString s;
    if (v < 0) {
        out.push_back(u'-');
    }
    // A zero value leaves the mantissa default-constructed and the exponent 0, and the
    // placeholders then pad.
    MakeDigitString(mantissa, fracPlaceholders, {}, locale, s);
    // Mantissa mode drops literals between placeholders, which could only split the mantissa's
    // digits.
    WalkInteger(tokens, 0, point >= 0 ? point : ePos - 1, s, true, out);
    if (point >= 0) {
        WalkFraction(tokens, point, ePos - 1, s, locale, out);
    }
    out.push_back(tokens[ePos].Char);
    // A negative exponent always shows its minus; a non-negative one shows "+" only for the E+
    // form.
    if (exponent < 0) {
        out.push_back(u'-');
    } else if (tokens[ePos].Sign == u'+') {
        out.push_back(u'+');
    }
    // The exponent is padded to at least one digit and to as many digits as its zero placeholders,
    // so E+00 with exponent 5 gives "05".
    AppendInteger(out, std::abs(exponent), std::max(expZeros, 1));
    WriteLiterals(tokens, lastExpToken + 1, count - 1, out);
}

void RenderFractionSection(const TMaskSection& section, double v, const TNumberLocale& locale,
                           std::u16string& out) {
    const TFractionLayout& layout = section.Fraction;
    const int count = static_cast<int>(section.Tokens.size());
    // Literals before the fraction's first token and after its last one frame the number; tokens
    // in between are not written one by one.
    WriteLiterals(section.Tokens, 0, layout.First - 1, out);
    double a = std::fabs(v);
    // Values whose whole part or scaled numerator reach 10^15 skip the fraction and show the
    // general form.
    if (a >= 1e15 || (layout.FixedDenominator > 0 && a * layout.FixedDenominator >= 1e15)) {
        AppendGeneralNumber(out, v, locale.DecimalSeparator);
    } else if (layout.FixedDenominator > 0) {
        const long long d = layout.FixedDenominator;
        // Without a mixed layout the whole value goes into the numerator: 1.5 over a fixed 4 gives
        // "6/4".
        double whole = layout.Mixed ? std::floor(a) : 0;
        long long n = std::llround((a - whole) * static_cast<double>(d));
        // A numerator that rounds up to the denominator carries into the whole part: 2.97 over a
        // fixed 4 gives "3", not "2 4/4".
        if (layout.Mixed && n == d) {
            whole += 1;
            n = 0;
        }
        // The minus is left out when both parts are zero, so -0.01 over a fixed 4 gives "0".
        if (v < 0 && (n != 0 || whole != 0)) {
            out.push_back(u'-');
        }
        if (n == 0) {
            AppendGeneralNumber(out, whole, locale.DecimalSeparator);
        } else {
            if (whole > 0) {
                AppendGeneralNumber(out, whole, locale.DecimalSeparator);
                out.push_back(u' ');
            }
            AppendInteger(out, n);
            out.push_back(u'/');
            AppendInteger(out, d);
        }
    } else {
        // Nearest search, unlike the Tolerant default used for built-in formats.
        AppendFraction(out, v, layout.MaxDenominator, layout.Mixed, locale.DecimalSeparator,
                       TFractionSearch::Nearest);
    }
    WriteLiterals(section.Tokens, layout.Last + 1, count - 1, out);
}

// Only literals, commas, text and the General token produce output; the value appears once per
// General token.
void RenderGeneralSection(const TMaskSection& section, double v, const TNumberLocale& locale,
                          std::u16string& out) {
    for (const TMaskToken& token : section.Tokens) {
        switch (token.Kind) {
            case K::Literal:
            case K::Comma:
                out.push_back(token.Char);
                break;
            case K::Text:
                out.append(token.Text);
                break;
            case K::General:
                AppendGeneralNumber(out, v, locale.DecimalSeparator);
                break;
            default:
                break;
        }
    }
}

void AppendFirst(std::u16string& out, const std::u16string& text) {
    if (!text.empty()) {
        out.push_back(text[0]);
    }
}

bool RenderDateTime(const TMaskSection& section, double v, const TNumberLocale& locale,
                    bool date1904, std::u16string& out) {
    // Indexed by the count of sub-second digits, so SubSecondDigits must be 0 to 3.
    static constexpr int kUnits[] = {1000, 100, 10, 1};
    TExcelDateTime dt;
    // On failure nothing has been written here; Render truncates and falls back to the general
    // form.
    if (!DecodeExcelDateTime(v, date1904, kUnits[section.SubSecondDigits], dt)) {
        return false;
    }
    const auto& tokens = section.Tokens;
    const size_t count = tokens.size();
    const bool pm = dt.Hour >= 12;
    // Midnight and noon show as 12 on the 12-hour clock.
    const int hour12 = dt.Hour % 12 == 0 ? 12 : dt.Hour % 12;
    for (size_t k = 0; k < count; ++k) {
        const TMaskToken& token = tokens[k];
        switch (token.Kind) {
            case K::Literal:
                // Slash and colon literals become the locale's date and time separators; other
                // literals stay as written.
                if (token.Char == u'/') {
                    out.append(locale.DateSeparator);
                } else if (token.Char == u':') {
                    out.append(locale.TimeSeparator);
                } else {
                    out.push_back(token.Char);
                }
                break;
            case K::Comma:
                out.push_back(token.Char);
                break;
            case K::Text:
                out.append(token.Text);
                break;
            case K::YearShort:
                AppendSmall(out, dt.Year % 100);
                break;
            case K::Year2:
                AppendTwo(out, dt.Year % 100);
                break;
            case K::Year4:
                AppendInteger(out, dt.Year, 4);
                break;
            case K::Month:
                AppendSmall(out, dt.Month);
                break;
            case K::Month2:
                AppendTwo(out, dt.Month);
                break;
            case K::MonthShort:
                // Month is taken as 1-based and DayOfWeek as 0-based indices into the locale name
                // tables.
                out.append(locale.ShortMonthNames[dt.Month - 1]);
                break;
            case K::MonthLong:
                out.append(locale.LongMonthNames[dt.Month - 1]);
                break;
            case K::MonthLetter:
                AppendFirst(out, locale.ShortMonthNames[dt.Month - 1]);
                break;
            case K::Day:
                AppendSmall(out, dt.Day);
                break;
            case K::Day2:
                AppendTwo(out, dt.Day);
                break;
            case K::DayShort:
                out.append(locale.ShortDayNames[dt.DayOfWeek]);
                break;
            case K::DayLong:
                out.append(locale.LongDayNames[dt.DayOfWeek]);
                break;
            case K::Hour:
                AppendSmall(out, dt.Hour);
                break;
            case K::Hour2:
                AppendTwo(out, dt.Hour);
                break;
            case K::Hour12:
                AppendSmall(out, hour12);
                break;
            case K::Hour12Two:
                AppendTwo(out, hour12);
                break;
            case K::Minute:
                AppendSmall(out, dt.Minute);
                break;
            case K::Minute2:
                AppendTwo(out, dt.Minute);
                break;
            case K::Second:
                AppendSmall(out, dt.Second);
                break;
            case K::Second2:
                AppendTwo(out, dt.Second);
                break;
            case K::ElapsedHours:
                // Elapsed units count from the whole decoded value, not the time of day, and are
                // padded to the token's width.
                AppendInteger(out, dt.TotalMilliseconds / 3600000, token.Width);
                break;
            case K::ElapsedMinutes:
                AppendInteger(out, dt.TotalMilliseconds / 60000, token.Width);
                break;
            case K::ElapsedSeconds:
                AppendInteger(out, dt.TotalMilliseconds / 1000, token.Width);
                break;
            case K::AmPmUpper:
                out.append(pm ? u"PM" : u"AM");
                break;
            case K::AmPmLower:
                out.append(pm ? u"pm" : u"am");
                break;
            case K::APUpper:
                out.push_back(pm ? u'P' : u'A');
                break;
            case K::APLower:
                out.push_back(pm ? u'p' : u'a');
                break;
            case K::LocaleAmPm:
                out.append(pm ? locale.TimePMString : locale.TimeAMString);
                break;
            case K::LocaleAmPmFirst:
                AppendFirst(out, pm ? locale.TimePMString : locale.TimeAMString);
                break;
            // The decimal point swallows up to three following zero placeholders and prints that
            // many millisecond digits, most significant first; with 456 ms, ".00" gives ".45".
            case K::DecimalPoint: {
                int n = 0;
                while (n < 3 && k + 1 < count && tokens[k + 1].Kind == K::DigitZero) {
                    ++n;
                    ++k;
                }
                out.append(locale.DecimalSeparator);
                const int digits[3] = {dt.Millisecond / 100, dt.Millisecond / 10 % 10,
                                       dt.Millisecond % 10};
                for (int d = 0; d < n; ++d) {
                    out.push_back(static_cast<char16_t>(u'0' + digits[d]));
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

void RenderSize(double x, const TNumberLocale& locale, std::u16string& out) {
    static constexpr struct {
        double limit;
        double divisor;
        const char16_t* unit;
    } kUnits[] = {{1048576.0, 1024.0, u" kb"},
                  {1073741824.0, 1048576.0, u" Mb"},
                  {INFINITY, 1073741824.0, u" Gb"}};
    // Zero says "0 bytes"; below 1024 the value is rounded to whole bytes; otherwise the first
    // unit whose limit exceeds it is used with two decimals, so 1536 gives "1.50 kb".
    if (x == 0) {
        out.append(u"0 bytes");
        return;
    }
    if (x < 1024) {
        AppendGeneralNumber(out, std::round(x), locale.DecimalSeparator);
        out.append(u" bytes");
        return;
    }
    for (const auto& unit : kUnits) {
        if (x < unit.limit) {
            AppendFixedNumber(out, x / unit.divisor, 2, {}, locale.DecimalSeparator);
            out.append(unit.unit);
            return;
        }
    }
}

}  // namespace

void TExcelMask::Render(double value, const TNumberLocale& locale, bool date1904,
                        std::u16string& out) const {
    // Infinite and NaN values always render as "#NUM!", before any section is chosen.
    if (!std::isfinite(value)) {
        out.append(u"#NUM!");
        return;
    }
    if (FSizeFormat) {
        RenderSize(value, locale, out);
        return;
    }
    int index = 0;
    double v = value;
    // The negative section gets the magnitude, so it shows no minus unless its own literals add
    // one. With one section, `v` stays negative and the renderers write the minus. Zero uses the
    // third section only when there are three or more.
    if (FSectionCount >= 2 && value < 0) {
        index = 1;
        v = -value;
    } else if (FSectionCount >= 3 && value == 0) {
        index = 2;
    }
    const TMaskSection& section = FSections[index];
    // The fallback uses `value`, not `v`, so the sign survives.
    if (section.Tokens.empty() || section.IsText) {
        AppendGeneralNumber(out, value, locale.DecimalSeparator);
        return;
    }
    if (section.DateTime) {
        // Remembers the length so a failed date decoding leaves no partial output behind.
        const size_t mark = out.size();
        if (!RenderDateTime(section, v, locale, date1904, out)) {
            out.resize(mark);
            AppendGeneralNumber(out, value, locale.DecimalSeparator);
        }
    } else if (section.HasExponent) {
        RenderExponent(section, v, locale, out);
    } else if (section.IsFraction) {
        RenderFractionSection(section, v, locale, out);
    } else if (section.HasGeneral &&
               std::none_of(section.Tokens.begin(), section.Tokens.end(),
                            [](const TMaskToken& t) { return IsPlaceholder(t.Kind); })) {
        RenderGeneralSection(section, v, locale, out);
    } else {
        RenderNumber(section, v, locale, out);
    }
}

}  // namespace tavrio
