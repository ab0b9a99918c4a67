#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// A statement cut at its parameter placeholders (":" + parameter name + " "), so a row's values
// are filled in one pass: a value is never searched again, so a text that holds ":Name " stays
// as it was typed. Placeholders are found only outside [bracketed names] (with "]]" inside) and
// outside 'quoted literals' (with "''" inside).
class TStatementTemplate {
public:
    TStatementTemplate() = default;
    // paramNames[i] is the parameter name of field i (UTF-8). A placeholder that more than one
    // field names belongs to the first of them.
    TStatementTemplate(std::u16string_view statement, const std::vector<std::string>& paramNames);

    // How many placeholders were found, and the field of each.
    std::size_t SlotCount() const { return FSlotFields.size(); }
    int SlotField(std::size_t slot) const { return FSlotFields.at(slot); }

    // Appends the statement with every placeholder replaced by the literal of its field;
    // literals[i] belongs to field i and must exist for every field that has a placeholder.
    void Fill(const std::vector<std::u16string>& literals, std::u16string& out) const;

    // The statement with the placeholders of one field replaced and the others left as they are.
    std::u16string FillField(int field, std::u16string_view literal) const;

    // Appends the statement with each placeholder replaced by literalOf(field), a
    // std::u16string_view (which may be Placeholder(field) to leave it as it is).
    template <class TLiteralOf>
    void FillWith(TLiteralOf&& literalOf, std::u16string& out) const {
        for (std::size_t slot = 0; slot < FSlotFields.size(); ++slot) {
            out.append(FSegments[slot]);
            out.append(literalOf(FSlotFields[slot]));
        }
        out.append(FSegments.back());
    }

    // The text before slot k (k = SlotCount() gives the text after the last slot).
    const std::u16string& Segment(std::size_t k) const { return FSegments.at(k); }

    // ":" + parameter name + " " of a field.
    const std::u16string& Placeholder(int field) const {
        return FPlaceholders.at(static_cast<std::size_t>(field));
    }

private:
    // Segment k comes before slot k; the last segment follows the last slot.
    std::vector<std::u16string> FSegments;
    std::vector<int> FSlotFields;
    std::vector<std::u16string> FPlaceholders;
};

}  // namespace tavrio
