/*
 * Decides the Date Format column's entries and proposals for mapping rows. The constructor reads
 * the dialect's list of formats from its parser once. IsDateField asks the data operator whether a
 * row's type is a date type. FormatsFor and Propose act only when the dialect shows the column.
 */
#include "ui/import/DateFormatChoice.h"

#include <vector>

#include "database/DataOperator.h"
#include "engine/Config.h"
#include "engine/DateFormatParser.h"
#include "platform/NameValueList.h"
#include "ui/common/QtText.h"

namespace tavrio {

TDateFormatChoice::TDateFormatChoice(const TConfig& config)
    : FOperator(config.Operator()),
      FShown(config.HasDateFormats),
      FParser(config.CreateDateFormatParser()) {
    std::vector<std::string> formats;
    FParser->FillFormats(formats);
    FFormats = ToQStringList(formats);
}

TDateFormatChoice::~TDateFormatChoice() = default;

bool TDateFormatChoice::IsDateField(const TMappedField& field) const {
    if (field.Field.empty()) {
        return false;
    }
    // The operator's one rule of what a date field is, asked of the row's own type.
    TNameValueList types;
    types.SetValue(field.Field, field.Type);
    // The list holds one entry, the field with its type; a non-empty result means the operator
    // counts that field as a date field.
    return !FOperator.GetDateFields(types).empty();
}

QStringList TDateFormatChoice::FormatsFor(const TMappedField& field) const {
    return FShown && IsDateField(field) ? FFormats : QStringList();
}

void TDateFormatChoice::Propose(TMappedField& field, const std::string& sample) const {
    if (!FShown) {
        return;
    }
    // A row whose field is not a date field loses any format it had.
    field.DateFormat = IsDateField(field) ? FParser->GuessFormat(sample) : std::string();
}

}  // namespace tavrio
