#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavrio {

// What the query window's editor proposes: the table names of the database and, after an alias
// and a dot, the fields of the aliased table. Texts are UTF-8. Without widgets, so the lists can
// be checked alone.
class TSqlCompletion {
public:
    // Reads a table's field names in ordinal order; errors raise to the caller.
    using TFieldReader = std::function<std::vector<std::string>(const std::string& table)>;

    explicit TSqlCompletion(TFieldReader readFields);

    void SetTableNames(std::vector<std::string> names) { FTables = std::move(names); }
    const std::vector<std::string>& TableNames() const { return FTables; }

    // The table names that start with `word` (letter case ignored), in the list's order.
    std::vector<std::string> TableProposals(const std::string& word) const;

    // The alias before the dot at the end of the trimmed text ("([\w]+)\.$"), or "".
    static std::string AliasAtEnd(const std::string& subject);
    // The table that the text names with the alias: the first match of
    // "[\s|,]([a-zA-Z0-9_$]+)\s+" + alias + "[\,|\s]" from the start; "" when none.
    static std::string TableOfAlias(const std::string& subject, const std::string& alias);

    // The fields proposed for the whole editor text: those of the table whose alias ends the
    // text, when the table list holds that table (letter case ignored); else none. Field names
    // are read by the list's spelling of the table, once per upper-cased table name, and kept.
    std::vector<std::string> FieldProposals(const std::string& editorText);

private:
    TFieldReader FReadFields;
    std::vector<std::string> FTables;
    std::map<std::string, std::vector<std::string>> FFieldCache;  // by upper-cased table name
};

}  // namespace tavrio
