/*
 * Checks a session's settings before a run in two ways. ValidateSession walks the parts its
 * bitmask selects in a fixed order and returns the first problem, with the setting to point the
 * user at, or nothing. CheckUpdateKey raises instead, and only for an Update whose key matches
 * none of the mapped field names once both are upper-cased in ASCII.
 */
#include "engine/SessionChecks.h"

#include <filesystem>
#include <system_error>

#include "engine/ExcelLoadConfig.h"
#include "platform/Exception.h"
#include "platform/NameValueList.h"
#include "platform/StringFormat.h"

namespace tavrio {

std::optional<TSessionProblem> ValidateSession(const TExcelLoadConfig& session, unsigned parts) {
    using TPlace = TSessionProblem::TPlace;
    if ((parts & spSource) != 0) {
        if (session.DataFile.empty()) {
            return TSessionProblem{TPlace::DataFile, 0, "select data file"};
        }
        std::error_code error;
        // The error_code overload does not throw: a path that cannot be examined counts as not a
        // regular file and gets the same message.
        if (!std::filesystem::is_regular_file(std::filesystem::path(session.DataFile), error)) {
            return TSessionProblem{TPlace::DataFile, 0, "Can not open file " + session.DataFile};
        }
    }
    if ((parts & spMapping) != 0 && session.Table.empty()) {
        return TSessionProblem{TPlace::Table, 0, "select table name"};
    }
    if ((parts & spRunOptions) != 0 && session.LoadType == TLoadType::Update &&
        session.UpdateKey.empty()) {
        return TSessionProblem{TPlace::UpdateKey, 0, "select update key"};
    }
    if ((parts & spMapping) != 0) {
        for (std::size_t i = 0; i < session.Fields.size(); ++i) {
            if (session.Fields[i].Field.empty()) {
                // FieldIndex is 0-based and the message 1-based: an empty Fields[2] gives index 2
                // and "please config field #3".
                return TSessionProblem{TPlace::Field, static_cast<int>(i),
                                       "please config field #" + std::to_string(i + 1)};
            }
        }
    }
    return std::nullopt;
}

void CheckUpdateKey(const std::string& table, const std::vector<std::string>& fields,
                    TLoadType loadType, const std::string& updateKey) {
    if (loadType != TLoadType::Update) {
        return;
    }
    // Both sides are upper-cased, so key "id" matches field "ID".
    const std::string key = UpperCaseAscii(updateKey);
    for (const std::string& field : fields) {
        if (UpperCaseAscii(field) == key) {
            return;
        }
    }
    if (updateKey.empty()) {
        throw TException(
            Format("The update of table %s has no update key: choose the field "
                   "that finds each row.",
                   QuotedValue(table).c_str()));
    }
    throw TException(
        Format("The update key %s is not one of the fields mapped for table "
               "%s: the update would change every row of the table. Map the "
               "key field to a column or choose another key.",
               QuotedValue(updateKey).c_str(), QuotedValue(table).c_str()));
}

}  // namespace tavrio
