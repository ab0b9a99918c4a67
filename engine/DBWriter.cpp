/*
 * Gives a note only for an undone Replace outside a check; otherwise an empty string, which the
 * loader treats as no note.
 */
#include "engine/DBWriter.h"

#include "engine/SqlCreator.h"

namespace tavrio {

std::string TDBWriter::AbortNote() const {
    if (!ReplaceUndone || CheckOnly) {
        return {};
    }
    const std::string table = Creator != nullptr ? Creator->TableName() : std::string();
    return "Nothing of this Replace was kept: the table \"" + table +
           "\" keeps the rows it had before the run.";
}

}  // namespace tavrio
