#include "engine/StatementTemplate.h"

#include "platform/TextConvert.h"

namespace tavrio {

TStatementTemplate::TStatementTemplate(std::u16string_view statement,
                                       const std::vector<std::string>& paramNames) {
    FPlaceholders.reserve(paramNames.size());
    for (const std::string& name : paramNames) {
        FPlaceholders.push_back(u":" + Utf8ToUtf16(name) + u" ");
    }
    enum class TState { Plain, Bracket, Quote } state = TState::Plain;
    std::size_t segmentStart = 0;
    std::size_t i = 0;
    while (i < statement.size()) {
        const char16_t c = statement[i];
        if (state == TState::Bracket) {
            if (c == u']') {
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
            for (std::size_t field = 0; field < FPlaceholders.size(); ++field) {
                if (rest.starts_with(FPlaceholders[field])) {
                    FSegments.emplace_back(statement.substr(segmentStart, i - segmentStart));
                    FSlotFields.push_back(static_cast<int>(field));
                    i += FPlaceholders[field].size();
                    segmentStart = i;
                    goto next;
                }
            }
        }
        ++i;
    next:;
    }
    FSegments.emplace_back(statement.substr(segmentStart));
}

void TStatementTemplate::Fill(const std::vector<std::u16string>& literals,
                              std::u16string& out) const {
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
            out.append(FPlaceholders[static_cast<std::size_t>(FSlotFields[slot])]);
        }
    }
    out.append(FSegments.back());
    return out;
}

}  // namespace tavrio
