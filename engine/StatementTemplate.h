#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// A statement cut at its parameter placeholders, so a row's values are filled in one pass: a
// value is never searched again, so a text that holds a placeholder stays as it was typed. Two
// forms of placeholder:
// - named (the file database's dialect): ":" + parameter name + " ", found only outside
//   [bracketed names] (with "]]" inside) and outside 'quoted literals' (with "''" inside);
// - numbered (PostgreSQL's): "$" + k for field k - 1, found only outside "quoted names" (with
//   '""' inside) and 'quoted literals' (with "''" inside), and not after a letter, digit, "_" or
//   "$" (where "$" belongs to a name). k is all the digits after "$": "$12" is parameter 12,
//   never $1 followed by "2".
class TStatementTemplate {
public:
    TStatementTemplate() = default;
    // The named form. paramNames[i] is the parameter name of field i (UTF-8). A placeholder that
    // more than one field names belongs to the first of them.
    TStatementTemplate(std::u16string_view statement, const std::vector<std::string>& paramNames);
    // The numbered form with the parameters $1 to $fieldCount; any other $k stays text.
    static TStatementTemplate Numbered(std::u16string_view statement, std::size_t fieldCount);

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

    // The placeholder of a field as a statement names it: ":" + parameter name + " ", or "$" + k.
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
