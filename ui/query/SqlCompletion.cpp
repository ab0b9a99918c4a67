/*
 * Builds the editor's proposal lists from a table-name list and a field reader. TableProposals
 * filters the names by a case-insensitive prefix. FieldProposals trims the editor text and takes
 * the alias before a trailing dot with AliasAtEnd. It then finds the table that the alias follows
 * with TableOfAlias and reads that table's fields through the reader once per upper-cased name,
 * keeping them in FFieldCache. Both pattern helpers go through FirstGroup, which compiles its
 * pattern anew on each call.
 */
#include "ui/query/SqlCompletion.h"

// PCRE2 requires the code unit width before its header; 8 selects the byte-oriented functions that
// suit UTF-8 text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "platform/NameValueList.h"

namespace tavrio {
namespace {

// These deleters let unique_ptr free the compiled pattern and the match data on every return path,
// the early "" returns included.
struct TCodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct TMatchDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Group 1 of the first match of `pattern` in `subject` from its start, or "" (also when the
// pattern does not compile).
std::string FirstGroup(const std::string& pattern, const std::string& subject) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    std::unique_ptr<pcre2_code, TCodeDeleter> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF,
                      &error, &offset, nullptr));
    if (!code) {
        return {};
    }
    std::unique_ptr<pcre2_match_data, TMatchDeleter> match(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), 0, 0, match.get(), nullptr);
    // pcre2_match returns a negative code when there is no match, and otherwise one more than the
    // highest group it set, so a value below 2 means group 1 was not captured.
    if (rc < 2) {
        return {};
    }
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(match.get());
    // Pair 1 of the offset vector holds group 1's start and end as byte offsets into the subject.
    return subject.substr(vector[2], vector[3] - vector[2]);
}

std::string Trimmed(const std::string& text) {
    // Any byte at or below 0x20 counts as blank, so tabs, line breaks and other control bytes are
    // trimmed as well as spaces.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

TSqlCompletion::TSqlCompletion(TFieldReader readFields) : FReadFields(std::move(readFields)) {}

std::vector<std::string> TSqlCompletion::TableProposals(const std::string& word) const {
    std::vector<std::string> out;
    for (const std::string& name : FTables) {
        if (name.size() >= word.size() && SameTextAscii(name.substr(0, word.size()), word)) {
            out.push_back(name);
        }
    }
    return out;
}

std::string TSqlCompletion::AliasAtEnd(const std::string& subject) {
    // For example, "select * from orders o where o." gives "o".
    return FirstGroup("([\\w]+)\\.$", subject);
}

std::string TSqlCompletion::TableOfAlias(const std::string& subject, const std::string& alias) {
    // The alias is a run of word characters (AliasAtEnd), so it needs no escaping.
    return FirstGroup("[\\s|,]([a-zA-Z0-9_$]+)\\s+" + alias + "[\\,|\\s]", subject);
}

std::vector<std::string> TSqlCompletion::FieldProposals(const std::string& editorText) {
    const std::string subject = Trimmed(editorText);
    const std::string alias = AliasAtEnd(subject);
    if (alias.empty()) {
        return {};
    }
    // For example, "from Orders o where o." gives the alias "o" and the table "ORDERS".
    const std::string table = UpperCaseAscii(TableOfAlias(subject, alias));
    if (table.empty()) {
        return {};
    }
    // The fields are read by the list's own spelling: a server matches names exactly.
    const std::string* known = nullptr;
    for (const std::string& name : FTables) {
        // The first list name equal to the table, ignoring case, is kept, so "Orders" is the
        // spelling passed to the reader.
        if (known == nullptr && SameTextAscii(name, table)) {
            known = &name;
        }
    }
    if (known == nullptr) {
        return {};
    }
    // If the reader raises, the exception leaves before emplace, so nothing is cached and the next
    // call tries again.
    auto cached = FFieldCache.find(table);
    if (cached == FFieldCache.end()) {
        cached = FFieldCache.emplace(table, FReadFields(*known)).first;
    }
    return cached->second;
}

}  // namespace tavrio
