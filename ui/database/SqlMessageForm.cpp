/*
 * Shows the SQL statements of a table creation attempt in a read-only, fixed-width,
 * syntax-highlighted editor, with a message label above and a Close button below. The caller fills
 * both parts with SetSql and SetMessage before showing the dialog; Sql and Message read them back.
 * The highlighter is attached to the editor's document, and Qt calls it for each text block
 * whenever that text changes.
 */
#include "ui/database/SqlMessageForm.h"
#include "ui/common/Guarded.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QVBoxLayout>

namespace tavrio {

namespace {

// SQL key words in bold blue, bracketed names in dark red, strings in green.
class TSqlHighlighter : public QSyntaxHighlighter {
public:
    explicit TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
        FKeyword.setForeground(QColor(0, 0, 160));
        FKeyword.setFontWeight(QFont::Bold);
        FName.setForeground(QColor(128, 0, 0));
        FString.setForeground(QColor(0, 128, 0));
    }

protected:
    // Qt calls this for each block (line) of the document. The passes run keywords, then names,
    // then strings, and each setFormat replaces the format of its range, so a later pass wins
    // where matches overlap: the word in 'from' ends up green, and the word in [select] ends up
    // dark red.
    void highlightBlock(const QString& text) override {
        // Static, so each pattern is compiled once and shared by every call; the \b anchors stop a
        // key word matching inside a longer word, so "created" is left uncoloured.
        static const QRegularExpression keywords(
            QStringLiteral("\\b(create|table|index|unique|on|not|null|constraint|primary|key|"
                           "select|from|where|insert|into|values|update|set|delete|drop|alter)"
                           "\\b"),
            QRegularExpression::CaseInsensitiveOption);
        // A bracketed name ends at the first closing bracket that is not doubled: in [a]]b] the ]]
        // belongs to the name, so all six characters are coloured.
        static const QRegularExpression names(QStringLiteral("\\[(?:[^\\]]|\\]\\])*\\]"));
        // The same rule applies to strings, where '' inside the quotes is an escaped quote, so
        // 'it''s' is coloured as one string.
        static const QRegularExpression strings(QStringLiteral("'(?:[^']|'')*'"));
        Apply(text, keywords, FKeyword);
        Apply(text, names, FName);
        Apply(text, strings, FString);
    }

private:
    // Formats every non-overlapping match in the block; capturedStart and capturedLength return
    // qsizetype and are narrowed to int for setFormat.
    void Apply(const QString& text, const QRegularExpression& pattern,
               const QTextCharFormat& format) {
        auto matches = pattern.globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            setFormat(static_cast<int>(match.capturedStart()),
                      static_cast<int>(match.capturedLength()), format);
        }
    }

    QTextCharFormat FKeyword;
    QTextCharFormat FName;
    QTextCharFormat FString;
};

}  // namespace

TSqlMessageForm::TSqlMessageForm(QWidget* parent)
    : QDialog(parent),
      FMessage(new QLabel(this)),
      FSql(new QPlainTextEdit(this)),
      FClose(new QPushButton(tr("Close"), this)) {
    setObjectName(QStringLiteral("SqlMessageForm"));
    setWindowTitle(tr("Sql Message"));
    setAccessibleName(windowTitle());

    FMessage->setObjectName(QStringLiteral("txtMessage"));
    FMessage->setAccessibleName(tr("Message"));
    FMessage->setWordWrap(true);
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FMessage->setStyleSheet(QStringLiteral("color: black;"));

    FSql->setObjectName(QStringLiteral("edtSql"));
    FSql->setAccessibleName(tr("Statements"));
    FSql->setReadOnly(true);
    // Without wrapping, each statement line stays on one screen line, and long lines scroll
    // sideways.
    FSql->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    FSql->setFont(fixed);
    // QSyntaxHighlighter takes the document as its parent, so it is deleted along with it and
    // needs no field here.
    new TSqlHighlighter(FSql->document());

    FClose->setObjectName(QStringLiteral("btnClose"));
    FClose->setAccessibleName(FClose->text());
    FClose->setDefault(true);
    connect(FClose, &QPushButton::clicked, this, Guarded([this] { btnCloseClick(); }));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FMessage);
    // Stretch factor 1 gives the editor all the extra height when the window is resized.
    layout->addWidget(FSql, 1);
    layout->addLayout(buttons);
    resize(560, 320);
}

void TSqlMessageForm::SetSql(const QString& sql) {
    FSql->setPlainText(sql);
}

void TSqlMessageForm::SetMessage(const QString& message) {
    FMessage->setText(message);
}

QString TSqlMessageForm::Sql() const {
    return FSql->toPlainText();
}

QString TSqlMessageForm::Message() const {
    return FMessage->text();
}

// Accepts the dialog, which ends the caller's modal exec with Accepted.
void TSqlMessageForm::btnCloseClick() {
    accept();
}

}  // namespace tavrio
