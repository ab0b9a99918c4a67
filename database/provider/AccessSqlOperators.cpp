/*
 * Rewrites Access-style operators in one SQL text into forms the engine can run. Left( and Right(
 * calls are renamed to access_left and access_right and the text is tokenized again. Each "&"
 * chain becomes an access_concat(...) call, with each operand found by walking over arithmetic,
 * function calls and parenthesized or CASE groups. A LIKE with a wildcard literal pattern becomes
 * GLOB with a pattern from AccessLikeToGlob. Text that has none of these comes back unchanged.
 */
#include "database/provider/AccessSqlOperators.h"

#include <vector>

#include "database/provider/AccessSqlTokens.h"

namespace tavrio {
namespace {

using sql::TToken;
using sql::TTokenKind;

bool IsPunct(const TToken& t, std::string_view p) {
    return t.Kind == TTokenKind::Punct && t.Value == p;
}

bool IsWord(const TToken& t, std::string_view upper) {
    return t.Kind == TTokenKind::Word && sql::UpperText(t.Value) == upper;
}

// Values and names that can stand as one operand: literals, parameters, bracketed or quoted names,
// NULL/TRUE/FALSE, and any word that is not a keyword.
bool IsOperand(const TToken& t) {
    switch (t.Kind) {
        case TTokenKind::Bracket:
        case TTokenKind::Quoted:
        case TTokenKind::String:
        case TTokenKind::Number:
        case TTokenKind::Date:
        case TTokenKind::Param:
            return true;
        case TTokenKind::Word: {
            const std::string upper = sql::UpperText(t.Value);
            return upper == "NULL" || upper == "TRUE" || upper == "FALSE" || !sql::IsKeyword(upper);
        }
        default:
            return false;
    }
}

// Arithmetic that binds tighter than "&".
bool IsArithmetic(const TToken& t) {
    if (t.Kind == TTokenKind::Word) {
        // MOD is the one word operator; every other arithmetic operator is a punctuation token.
        return IsWord(t, "MOD");
    }
    if (t.Kind != TTokenKind::Punct) {
        return false;
    }
    for (std::string_view op : {"+", "-", "*", "/", "\\", "%", "||", "^"}) {
        if (t.Value == op) {
            return true;
        }
    }
    return false;
}

// Works on significant (non-blank) tokens by index k into FSig, and maps them back to offsets in
// FSql. This relies on each token's Text viewing into FSql, so the viewed text must outlive the
// rewriter.
class TRewriter {
public:
    explicit TRewriter(std::string_view sql) : FSql(sql), FTokens(sql::Tokenize(sql)) {
        for (std::size_t i = 0; i < FTokens.size(); ++i) {
            if (FTokens[i].Kind != TTokenKind::Blank) {
                FSig.push_back(i);
            }
        }
    }

    // Output is prefix + Rewrite(0, Count()) + suffix, so blanks before the first token and after
    // the last are kept.
    std::string Run() {
        // Left( and Right( first, so the operators see function calls.
        std::string renamed;
        std::size_t pos = 0;
        for (std::size_t k = 0; k < Count(); ++k) {
            if (IsLeftOrRight(k)) {
                renamed += FSql.substr(pos, Begin(k) - pos);
                renamed += IsWord(Tok(k), "LEFT") ? "access_left" : "access_right";
                pos = End(k);
            }
        }
        // pos moves only when a rename happened. The renamed text is tokenized again so offsets
        // match it, and since access_left is not LEFT, the second pass renames nothing.
        if (pos > 0) {
            renamed += FSql.substr(pos);
            return TRewriter(renamed).Run();
        }
        bool any = false;
        for (std::size_t k = 0; k < Count(); ++k) {
            any = any || IsPunct(Tok(k), "&") || IsLikePattern(k);
        }
        if (!any) {
            return std::string(FSql);
        }
        return std::string(FSql.substr(0, Begin(0))) + Rewrite(0, Count()) +
               std::string(FSql.substr(End(Count() - 1)));
    }

private:
    const TToken& Tok(std::size_t k) const { return FTokens[FSig[k]]; }
    std::size_t Count() const { return FSig.size(); }
    // Index Count() maps to the text's end, so a one-past-the-last index can be used as an
    // exclusive offset.
    std::size_t Begin(std::size_t k) const {
        return k < Count() ? static_cast<std::size_t>(Tok(k).Text.data() - FSql.data())
                           : FSql.size();
    }
    std::size_t End(std::size_t k) const {
        return static_cast<std::size_t>(Tok(k).Text.data() - FSql.data()) + Tok(k).Text.size();
    }
    // The source text of significant tokens [from, to), blanks between them kept.
    std::string_view Text(std::size_t from, std::size_t to) const {
        if (from >= to) {
            return {};
        }
        return FSql.substr(Begin(from), End(to - 1) - Begin(from));
    }

    // A function's name: a word (Left and Right too) followed by "(".
    bool IsFunctionName(std::size_t k) const {
        if (k + 1 >= Count() || Tok(k).Kind != TTokenKind::Word || !IsPunct(Tok(k + 1), "(")) {
            return false;
        }
        const std::string upper = sql::UpperText(Tok(k).Value);
        return !sql::IsKeyword(upper) || upper == "LEFT" || upper == "RIGHT";
    }

    // Left( and Right(, which the engine's grammar reads as joins.
    bool IsLeftOrRight(std::size_t k) const {
        return (IsWord(Tok(k), "LEFT") || IsWord(Tok(k), "RIGHT")) && IsFunctionName(k);
    }

    // LIKE at k followed by a literal pattern with Access wildcards (and no ESCAPE).
    bool IsLikePattern(std::size_t k) const {
        if (!IsWord(Tok(k), "LIKE") || k + 1 >= Count() || Tok(k + 1).Kind != TTokenKind::String) {
            return false;
        }
        if (k + 2 < Count() && (IsWord(Tok(k + 2), "ESCAPE") || IsArithmetic(Tok(k + 2)) ||
                                IsPunct(Tok(k + 2), "&"))) {
            return false;
        }
        return Tok(k + 1).Value.find_first_of("*?#[") != std::string::npos;
    }

    // The first token of the operand that ends just before k (the "&" at k).
    std::size_t OperandStart(std::size_t from, std::size_t k) const {
        // Walks back from the "&" at k, switching between needing an operand and having one. For
        // "x = a + f(b) & c" it passes ")" back to "(", then f, then "+", then a, and stops at
        // "=", returning a's index. So arithmetic stays inside the concat operand.
        bool needOperand = true;
        std::size_t j = k;
        while (j > from) {
            const TToken& t = Tok(j - 1);
            if (IsPunct(t, ")") || IsWord(t, "END")) {
                if (!needOperand) {
                    break;
                }
                // Back to the matching "(" (or CASE), with a function's name before it.
                int depth = 0;
                std::size_t m = j;
                while (m > from) {
                    const TToken& u = Tok(m - 1);
                    if (IsPunct(u, ")") || IsWord(u, "END")) {
                        ++depth;
                    } else if (IsPunct(u, "(") || IsWord(u, "CASE")) {
                        --depth;
                    }
                    --m;
                    if (depth == 0) {
                        break;
                    }
                }
                j = m;
                // A function name just before the group belongs to the same operand.
                if (j > from && IsFunctionName(j - 1)) {
                    --j;
                }
                needOperand = false;
                continue;
            }
            if (IsOperand(t)) {
                if (!needOperand) {
                    break;
                }
                needOperand = false;
                --j;
                continue;
            }
            if (IsArithmetic(t) || IsPunct(t, ".")) {
                needOperand = true;
                --j;
                continue;
            }
            break;
        }
        return j;
    }

    // The token just after the operand that starts at k.
    std::size_t OperandEnd(std::size_t k, std::size_t to) const {
        bool needOperand = true;
        std::size_t j = k;
        while (j < to) {
            const TToken& t = Tok(j);
            // The forward mirror of OperandStart. A function name is stepped over while an operand
            // is needed, and its "(" group is then taken whole by the next branch. The walk stops
            // at the first token that cannot continue the operand, such as the next "&", a comma
            // or a keyword.
            if (needOperand && IsFunctionName(j)) {
                ++j;  // its arguments follow
                continue;
            }
            if (IsPunct(t, "(") || IsWord(t, "CASE")) {
                if (!needOperand) {
                    break;
                }
                int depth = 0;
                while (j < to) {
                    const TToken& u = Tok(j);
                    if (IsPunct(u, "(") || IsWord(u, "CASE")) {
                        ++depth;
                    } else if (IsPunct(u, ")") || IsWord(u, "END")) {
                        --depth;
                    }
                    ++j;
                    if (depth == 0) {
                        break;
                    }
                }
                needOperand = false;
                continue;
            }
            if (IsOperand(t)) {
                if (!needOperand) {
                    break;
                }
                needOperand = false;
                ++j;
                continue;
            }
            if (IsArithmetic(t) || IsPunct(t, ".")) {
                needOperand = true;
                ++j;
                continue;
            }
            break;
        }
        return j;
    }

    // Rewrites significant tokens [from, to): the text from the first's start to the last's end.
    std::string Rewrite(std::size_t from, std::size_t to) const {
        if (from >= to) {
            return {};
        }
        std::string out;
        // Text before pos has already been emitted. Tokens before free are owned by an emitted
        // rewrite, so a later chain must not take them as its left operand.
        std::size_t pos = Begin(from);  // the source text before pos is in `out`
        std::size_t free = from;        // the first token not yet taken by a rewrite
        auto copyTo = [&](std::size_t offset) {
            if (offset > pos) {
                out += FSql.substr(pos, offset - pos);
                pos = offset;
            }
        };
        std::size_t k = from;
        while (k < to) {
            const TToken& t = Tok(k);
            if (IsPunct(t, "&")) {
                // The left operand may not reach back before free; otherwise "a & b & c" text
                // already turned into a call would be taken again.
                const std::size_t start = std::max(OperandStart(free, k), free);
                std::vector<std::pair<std::size_t, std::size_t>> operands;
                operands.emplace_back(start, k);
                std::size_t j = k;
                // Gathers a whole chain. "'a' & b & 'c'" gives operands [start,k), then b, then
                // 'c', and becomes access_concat('a', b, 'c').
                while (j < to && IsPunct(Tok(j), "&")) {
                    const std::size_t end = OperandEnd(j + 1, to);
                    operands.emplace_back(j + 1, end);
                    j = end;
                }
                // If there is no left operand (start == k), copying stops at the "&" itself, and
                // that empty operand becomes NULL.
                copyTo(start < k ? Begin(start) : Begin(k));
                out += "access_concat(";
                for (std::size_t n = 0; n < operands.size(); ++n) {
                    out += n ? ", " : "";
                    const auto [a, b] = operands[n];
                    // Each operand is rewritten on its own, so a LIKE pattern or a group inside it
                    // is handled too.
                    out += b > a ? Rewrite(a, b) : std::string("NULL");
                }
                out += ")";
                // Emission resumes after the chain's last token, which is the final "&" when the
                // last operand is empty.
                pos = End(j - 1);
                free = j;
                k = j;
                continue;
            }
            if (IsPunct(t, "(")) {
                int depth = 0;
                std::size_t j = k;
                while (j < to) {
                    if (IsPunct(Tok(j), "(")) {
                        ++depth;
                    } else if (IsPunct(Tok(j), ")")) {
                        --depth;
                    }
                    ++j;
                    if (depth == 0) {
                        break;
                    }
                }
                // A group directly followed by "&" is not emitted here. Skipping to the "&" lets
                // OperandStart walk back over the group and take it as the left operand.
                if (j < to && IsPunct(Tok(j), "&")) {
                    k = j;  // the group is the left operand of a chain, which takes it whole
                    continue;
                }
                // inner is the closing ")" of a non-empty closed group, or j when the group runs
                // unclosed to `to`. Only the tokens between are rewritten, and the ")" is then
                // copied as ordinary text.
                const std::size_t inner = IsPunct(Tok(j - 1), ")") && j - 1 > k ? j - 1 : j;
                copyTo(End(k));
                if (inner > k + 1) {
                    out += Rewrite(k + 1, inner);
                    pos = End(inner - 1);
                }
                free = inner;
                k = inner;
                continue;
            }
            if (IsLikePattern(k)) {
                copyTo(Begin(k));
                // The pattern literal is replaced whole. Single quotes in the converted pattern
                // are doubled so it stays one quoted string.
                out += "GLOB '";
                for (char c : AccessLikeToGlob(Tok(k + 1).Value)) {
                    out += c;
                    if (c == '\'') {
                        out += '\'';
                    }
                }
                out += "'";
                pos = End(k + 1);
                free = k + 2;
                k += 2;
                continue;
            }
            ++k;
        }
        copyTo(End(to - 1));
        return out;
    }

    std::string_view FSql;
    std::vector<TToken> FTokens;
    std::vector<std::size_t> FSig;
};

// Appends the letter in lower then upper case (ASCII, 32 apart), and any other character once.
void AddBothCases(std::string& out, char c) {
    if (c >= 'a' && c <= 'z') {
        out += c;
        out += static_cast<char>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
        out += static_cast<char>(c + 32);
        out += c;
    } else {
        out += c;
    }
}

}  // namespace

// Converts an Access LIKE pattern so each letter matches either case. "a#[!b-d]*" becomes
// "[aA][0-9][^b-dB-D]*": 'a' gives [aA], '#' gives [0-9], "!b-d" gives a negated class with the
// range added in both cases, and '*' and '?' pass through unchanged.
std::string AccessLikeToGlob(std::string_view pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '*' || c == '?') {
            out += c;
        } else if (c == '#') {
            out += "[0-9]";
        } else if (c == '[') {
            const std::size_t close = pattern.find(']', i + 1);
            if (close == std::string_view::npos) {
                // The class is matched against the literal text after the "[", so the scan simply
                // goes on with the next character.
                out += "[[]";  // a lone "[" stands for itself
                continue;
            }
            std::string_view list = pattern.substr(i + 1, close - i - 1);
            i = close;
            if (list.empty()) {
                continue;  // "[]" matches nothing: the empty text
            }
            std::string cls = "[";
            std::size_t k = 0;
            // A leading "!" is Access's negation and becomes "^", and the scan of the list starts
            // after it.
            if (list[0] == '!') {
                cls += '^';
                k = 1;
            }
            std::string extra;
            for (; k < list.size(); ++k) {
                // A range a-b is copied as is. When both ends are letters of the same case, the
                // other-case range is also added, after the class's single characters.
                if (k + 2 < list.size() && list[k + 1] == '-') {
                    const char a = list[k];
                    const char b = list[k + 2];
                    cls += a;
                    cls += '-';
                    cls += b;
                    const bool lower = a >= 'a' && a <= 'z' && b >= 'a' && b <= 'z';
                    const bool upper = a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z';
                    if (lower || upper) {
                        extra += static_cast<char>(lower ? a - 32 : a + 32);
                        extra += '-';
                        extra += static_cast<char>(lower ? b - 32 : b + 32);
                    }
                    k += 2;
                } else if (list[k] == ']' || list[k] == '^') {
                    extra += list[k];
                } else {
                    AddBothCases(cls, list[k]);
                }
            }
            out += cls + extra + "]";
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += '[';
            AddBothCases(out, c);
            out += ']';
        } else if (c == ']') {
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// Each call builds a fresh rewriter over sql, so sql only needs to live for the duration of the
// call.
std::string RewriteAccessOperators(std::string_view sql) {
    return TRewriter(sql).Run();
}

}  // namespace tavrio
