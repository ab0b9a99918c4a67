#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tavrio {

// The SQL message window: the statements of a table creation attempt and its outcome, shown
// modally after each attempt (successful or not) by the create-table dialog that owns it.
class TSqlMessageForm : public QDialog {
    Q_OBJECT

public:
    explicit TSqlMessageForm(QWidget* parent = nullptr);

    void SetSql(const QString& sql);
    void SetMessage(const QString& message);
    QString Sql() const;
    QString Message() const;

    void btnCloseClick();

private:
    QLabel* FMessage;
    QPlainTextEdit* FSql;
    QPushButton* FClose;
};

}  // namespace tavrio
