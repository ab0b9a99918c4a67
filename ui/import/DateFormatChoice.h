#pragma once

#include <QStringList>
#include <memory>
#include <string>

#include "engine/FieldMapping.h"

namespace tavrio {

class TConfig;
class TDataOperator;
class TDateFormatParser;

// The Date Format column of a mapping grid (the import form's and the wizard's): the dialect's
// date formats, offered for a row whose field is a date or timestamp field, and the format
// proposed for such a row from the first data cell of its column. A dialect without date
// formats offers and proposes none, and leaves the rows' date formats as they are.
class TDateFormatChoice {
public:
    // The config (and its data operator) must outlive the choice.
    explicit TDateFormatChoice(const TConfig& config);
    ~TDateFormatChoice();

    // Whether the dialect shows the Date Format column.
    bool Shown() const { return FShown; }
    // Whether the row's field type is a date or timestamp type of the data operator.
    bool IsDateField(const TMappedField& field) const;
    // The drop-down's entries for the row: every format for a date field, none otherwise.
    QStringList FormatsFor(const TMappedField& field) const;
    // After the row's field was chosen: a date field gets the format proposed for `sample` (the
    // column's first data cell, UTF-8; none when the sample reads as no format), any other
    // field none.
    void Propose(TMappedField& field, const std::string& sample) const;

private:
    TDataOperator& FOperator;
    bool FShown;
    std::unique_ptr<TDateFormatParser> FParser;
    QStringList FFormats;
};

}  // namespace tavrio
