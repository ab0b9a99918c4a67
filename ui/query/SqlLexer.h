#pragma once

#include <Qsci/qscilexersql.h>

#include <QByteArray>

namespace tavrio {

// The SQL lexer of the query window's editor: keywords and the database's table names in blue,
// the fixed-width font at 10 points.
class TSqlLexer : public QsciLexerSQL {
    Q_OBJECT

public:
    explicit TSqlLexer(QObject* parent = nullptr);
    // The table names, shown as keywords of their own set (separated by blanks).
    void SetTableNames(const QByteArray& names) { FTableNames = names.toLower(); }
    const char* keywords(int set) const override;

private:
    QByteArray FTableNames;
};

}  // namespace tavrio
