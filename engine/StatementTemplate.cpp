/*
 * Cuts a statement at its parameter placeholders into text segments and the field of each slot, so
 * a row can be rebuilt with literals in one pass. The constructor scans for named ":" + name + " "
 * placeholders while tracking bracketed names and quoted literals. Numbered scans for "$" + k and
 * skips quoted names and literals. Both produce one more segment than slots, and Fill, FillField
 * and FillWith rely on that when they append the final segment.
 */
#include "engine/StatementTemplate.h"

#include "platform/TextConvert.h"

namespace tavrio {

namespace {

bool IsDigit16(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A character that continues a PostgreSQL name: "$" after one of these is part of the name.
bool IsNameChar16(char16_t c) {
    // Every unit from 0x80 up counts as a name character, so the "$1" in "é$1" is not a
    // placeholder.
    return IsDigit16(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
           c == u'$' || c >= 0x80;
}

}  // namespace

TStatementTemplate::TStatementTemplate(std::u16string_view statement,
                                       const std::vector<std::string>& paramNames) {
    FPlaceholders.reserve(paramNames.size());
    for (const std::string& name : paramNames) {
        // The trailing space ends each placeholder, so ":A " never matches the start of ":AB ".
        FPlaceholders.push_back(u":" + Utf8ToUtf16(name) + u" ");
    }
    enum class TState { Plain, Bracket, Quote } state = TState::Plain;
    std::size_t segmentStart = 0;
    std::size_t i = 0;
    while (i < statement.size()) {
        const char16_t c = statement[i];
        if (state == TState::Bracket) {
            if (c == u']') {
                // A doubled "]]" stays inside the name; a single "]" returns to plain text.
                if (i + 1 < statement.size() && statement[i + 1] == u']') {
                    ++i;
                } else {
                    state = TState::Plain;
                }
            }
            ++i;
            continue;
        }
        if (state == TState::Quote) {
            if (c == u'\'') {
                if (i + 1 < statement.size() && statement[i + 1] == u'\'') {
                    ++i;
                } else {
                    state = TState::Plain;
                }
            }
            ++i;
            continue;
        }
        if (c == u'[') {
            state = TState::Bracket;
        } else if (c == u'\'') {
            state = TState::Quote;
        } else if (c == u':') {
            const std::u16string_view rest = statement.substr(i);
            // Fields are tried in order and the first whose placeholder starts here wins, so a
            // name shared by several fields goes to the lowest index. A ":" that matches none
            // stays text.
            for (std::size_t field = 0; field < FPlaceholders.size(); ++field) {
                if (rest.starts_with(FPlaceholders[field])) {
                    FSegments.emplace_back(statement.substr(segmentStart, i - segmentStart));
                    FSlotFields.push_back(static_cast<int>(field));
                    i += FPlaceholders[field].size();
                    segmentStart = i;
                    // Skips the ++i below, because i already points past the placeholder.
                    goto next;
                }
            }
        }
        ++i;
    next:;
    }
    FSegments.emplace_back(statement.substr(segmentStart));
}

TStatementTemplate TStatementTemplate::Numbered(std::u16string_view statement,
                                                std::size_t fieldCount) {
    TStatementTemplate t;
    t.FPlaceholders.reserve(fieldCount);
    for (std::size_t k = 1; k <= fieldCount; ++k) {
        t.FPlaceholders.push_back(u"$" + Utf8ToUtf16(std::to_string(k)));
    }
    std::size_t segmentStart = 0;
    std::size_t i = 0;
    while (i < statement.size()) {
        const char16_t c = statement[i];
        if (c == u'"' || c == u'\'') {
            // To the closing quote; a doubled quote stays inside, an unclosed one runs to the end.
            ++i;
            while (i < statement.size()) {
                if (statement[i] != c) {
                    ++i;
                } else if (i + 1 < statement.size() && statement[i + 1] == c) {
                    i += 2;
                } else {
                    ++i;
                    break;
                }
            }
            continue;
        }
        // A "$" starts a parameter only when a digit follows and it is not the tail of a name, so
        // "a$1" stays text.
        if (c != u'$' || i + 1 >= statement.size() || !IsDigit16(statement[i + 1]) ||
            (i > 0 && IsNameChar16(statement[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        std::size_t number = 0;
        bool inRange = true;  // number stops growing once it is past fieldCount
        // Once the number passes fieldCount it stops growing, so a long run of digits cannot
        // overflow. With 3 fields, "$12" reads 1, then 12 > 3, and is left as text; "$0" also
        // stays text.
        while (end < statement.size() && IsDigit16(statement[end])) {
            if (inRange) {
                number = number * 10 + static_cast<std::size_t>(statement[end] - u'0');
                inRange = number <= fieldCount;
            }
            ++end;
        }
        if (inRange && number >= 1) {
            t.FSegments.emplace_back(statement.substr(segmentStart, i - segmentStart));
            t.FSlotFields.push_back(static_cast<int>(number - 1));
            segmentStart = end;
        }
        i = end;
    }
    t.FSegments.emplace_back(statement.substr(segmentStart));
    return t;
}

void TStatementTemplate::Fill(const std::vector<std::u16string>& literals,
                              std::u16string& out) const {
    // literals is indexed by field, not by slot, so a field that appears twice gets the same
    // literal in both places.
    for (std::size_t slot = 0; slot < FSlotFields.size(); ++slot) {
        out.append(FSegments[slot]);
        out.append(literals[static_cast<std::size_t>(FSlotFields[slot])]);
    }
    out.append(FSegments.back());
}

std::u16string TStatementTemplate::FillField(int field, std::u16string_view literal) const {
    std::u16string out;
    for (std::size_t slot = 0; slot < FSlotFields.size(); ++slot) {
        out.append(FSegments[slot]);
        if (FSlotFields[slot] == field) {
            out.append(literal);
        } else {
            // Slots of other fields get their own placeholder back, so they read as they did in
            // the statement.
            out.append(FPlaceholders[static_cast<std::size_t>(FSlotFields[slot])]);
        }
    }
    out.append(FSegments.back());
    return out;
}

}  // namespace tavrio
