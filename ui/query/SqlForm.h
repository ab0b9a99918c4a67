#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/common/ChildWindow.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTableView;
class QTimer;
class QToolButton;
class QWidget;
class QsciScintilla;

namespace tavrio {

class TDataOperator;
class TRecordNavigator;
class TResultSetModel;
class TSqlCompletion;
class TSqlLexer;
class TServerQuery;

// The query window: edits SQL, runs it on the data operator's connection and shows the result.
// The operator (the main window's) must outlive the window.
// A text that begins with "select" opens as a result set in the grid (read in pages as it is
// scrolled, editable when it reads one table); any other text runs as a script, one statement
// after another, listing each one's affected rows in the memo. Errors go to the memo in red.
// While a statement runs, the window's messages are handled and Break Execute cancels it.
//
// On a PostgreSQL server the window has a connection of its own (TServerQuery), and the SQL goes
// to the server as written: one row-returning statement opens in the grid as a server-side
// cursor read in pages; any other text runs statement by statement (a select among them reports
// the rows it returned). Statements run on a worker thread while the window handles its
// messages; Break Execute asks the server to cancel the one running.
class TSqlForm : public TQueryWindow {
    Q_OBJECT

public:
    explicit TSqlForm(TDataOperator& dataOperator, QWidget* parent = nullptr);
    ~TSqlForm() override;

    void SetSqlText(const QString& sql) override;
    void LoadSqlFile(const QString& fileName) override;
    void RunSql() override { actRunSqlExecute(); }
    bool CanClose() override;
    void Terminate() override;
    QString HelpTopic() const override { return QStringLiteral("/using/query.html"); }

    void actRunSqlExecute();
    void actClearExecute();
    void actBreakExecute();
    void tbLoadClick();
    void tbSaveClick();
    // Opens the list that fits where the caret stands: fields after "alias.", else tables.
    void CompletionExecute();
    // Opens the field list for the editor's text (nothing when no table is found).
    void FieldCompletionExecute();
    // Opens the table list, narrowed to the word before the caret.
    void TableCompletionExecute();
    void actFontExecute();

    // The items of the completion list on screen (empty when none is shown).
    QStringList CompletionItems() const;
    bool IsRunning() const { return FRunning; }
    std::int64_t LastRunMs() const { return FLastRunMs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void MakeActions();
    void ShowPanel(QWidget* panel);
    void OpenResultSet(const QString& text);
    void ExecuteScript(const QString& text);
    void ExecuteServerScript(const std::vector<std::string>& statements);
    // The window's server work, connected (made on first use); raises when it cannot connect.
    TServerQuery& ServerQuery();
    void OpenServerResult(const std::string& select);
    void AddMemoLine(const QString& line);
    void SetMemoColor(const QColor& color);
    void ShowError(const QString& message);
    // A refusal of the model (a grid edit): over the grid when it shows, else as ShowError.
    void ShowRefusal(const QString& message);
    void SetRunning(bool running);
    void CapColumns();
    // Widens the columns for the rows scrolled into view.
    void WidenColumns();
    void ShowRecordCount();
    void ShowList(int id, const QStringList& items);
    void OnCharAdded(int character);
    void OnListChosen(int id, const QString& text);
    QString WordBeforeCaret() const;

    TDataOperator& FData;
    QsciScintilla* SqlEditor = nullptr;
    TSqlLexer* FLexer = nullptr;
    // The editor and result sizes the user left in the last query window; empty when none.
    QList<int> KeptSplit() const;
    QSplitter* FSplitter = nullptr;
    QStackedWidget* FResults = nullptr;
    QWidget* pnlGrid = nullptr;
    QLabel* lblGridMessage = nullptr;
    QWidget* pnlInfo = nullptr;
    TRecordNavigator* dbnRecords = nullptr;
    QTableView* SqlGrid = nullptr;
    TResultSetModel* DataSetSql = nullptr;
    QPlainTextEdit* memInfo = nullptr;
    QStatusBar* SqlStatusBar = nullptr;
    QToolButton* tbLoad = nullptr;
    QToolButton* tbSave = nullptr;
    QToolButton* tbClear = nullptr;
    QToolButton* tbRun = nullptr;
    QToolButton* tbBreak = nullptr;
    QAction* actRunSql = nullptr;
    QAction* actClear = nullptr;
    QAction* actBreak = nullptr;
    QTimer* FCompletionTimer = nullptr;
    int FPendingList = 0;
    int FShownList = 0;
    QStringList FShownItems;
    std::unique_ptr<TSqlCompletion> FCompletion;
    std::unique_ptr<TServerQuery> FServerQuery;
    bool FRunning = false;
    bool FCounting = false;
    bool FShown = false;
    bool FArranged = false;
    std::int64_t FLastRunMs = 0;
    std::string FLastSelect;
};

}  // namespace tavrio
