/*
 * Sets up the query editor's SQL lexer. It uses the system fixed-width font at 10 points and a
 * colour for each style. When asked for keyword set 5, it returns the held table names instead of
 * the base lexer's list.
 */
#include "ui/query/SqlLexer.h"

#include <QColor>
#include <QFontDatabase>

namespace tavrio {

namespace {
// The lexer's keyword set 5 (style KeywordSet5) holds the table names.
constexpr int TableNameSet = 5;
}  // namespace

TSqlLexer::TSqlLexer(QObject* parent) : QsciLexerSQL(parent) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    setDefaultFont(font);
    setFont(font);
    const QColor blue(Qt::blue);
    setColor(blue, Keyword);
    setColor(blue, KeywordSet5);
    setColor(QColor(0x80, 0x00, 0x80), SingleQuotedString);
    setColor(QColor(0x80, 0x00, 0x80), DoubleQuotedString);
    setColor(QColor(0x00, 0x80, 0x00), Comment);
    setColor(QColor(0x00, 0x80, 0x00), CommentLine);
    setColor(QColor(0x00, 0x80, 0x80), Number);
}

// QScintilla asks for each set's word list. Set 5 returns the lowercased names from SetTableNames,
// which the KeywordSet5 style then colours blue; every other set falls back to the base SQL lists.
const char* TSqlLexer::keywords(int set) const {
    if (set == TableNameSet) {
        return FTableNames.constData();
    }
    return QsciLexerSQL::keywords(set);
}

}  // namespace tavrio
