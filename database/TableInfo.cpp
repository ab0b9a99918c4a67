/*
 * Keeps the five column lists parallel. AddColumn appends one entry to each list, so index i names
 * the same column everywhere, as the creators' .at(i) reads require.
 */
#include "database/TableInfo.h"

namespace tavrio {

void TTableInfo::AddColumn(std::string name, std::string dataType, bool notNull,
                           std::string indexKind, bool primaryKey) {
    ColumnNames.push_back(std::move(name));
    DataTypes.push_back(std::move(dataType));
    NotNulls.push_back(notNull);
    IndexKinds.push_back(std::move(indexKind));
    PrimaryKeys.push_back(primaryKey);
}

}  // namespace tavrio
