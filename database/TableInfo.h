#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavrio {

// The definition of a new table, one per creation attempt: its name exactly as typed and five
// parallel lists with one entry per column, in column order. Texts are UTF-8.
class TTableInfo {
public:
    std::string TableName;
    // The schema it is made in, for dialects with schemas; empty for the default one.
    std::string Schema;
    std::vector<std::string> ColumnNames;
    // Display names of the creator's data types ("Text(255)", "Date/Time", ...).
    std::vector<std::string> DataTypes;
    std::vector<bool> NotNulls;
    // "No", "Yes", "Yes (Unique)" or empty.
    std::vector<std::string> IndexKinds;
    std::vector<bool> PrimaryKeys;

    // Appends a column to all five lists.
    void AddColumn(std::string name, std::string dataType, bool notNull = false,
                   std::string indexKind = "No", bool primaryKey = false);
    std::size_t ColumnCount() const { return ColumnNames.size(); }
};

}  // namespace tavrio
