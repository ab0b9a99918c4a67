/*
 * Builds and drives the query window: an SQL editor with table and field completion, plus a result
 * grid and a message pane stacked under a splitter, with a tool bar and a status bar. Run takes
 * the selection or the whole text and either opens it in the grid or runs it as a script whose
 * affected counts go to the messages. On a server the work goes through a TServerQuery made on
 * first use, run on a worker thread under a TBusy, and Break cancels it; otherwise the data
 * operator's connection runs and interrupts it. SetRunning switches the actions between these
 * states. Completion lists come from TSqlCompletion, filled with the database's tables at creation
 * and shown after a short delay once a comma or dot is typed.
 */
#include "ui/query/SqlForm.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "database/DataOperator.h"
#include "database/postgres/PgStatements.h"
#include "database/provider/SqlScript.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guarded.h"
#include "ui/common/QtText.h"
#include "ui/database/DataOperatorUi.h"
#include "ui/query/OffThread.h"
#include "ui/query/RecordNavigator.h"
#include "ui/query/ResultSetModel.h"
#include "ui/query/ServerQuery.h"
#include "ui/query/SqlCompletion.h"
#include "ui/query/SqlLexer.h"

namespace tavrio {
namespace {

// These ids go to showUserList and come back through userListActivated; 0 in FPendingList or
// FShownList means no list.
constexpr int TableList = 1;
constexpr int FieldList = 2;
// The timer restarts on each comma or dot, so the list appears 300 ms after the last one typed.
constexpr int CompletionDelayMs = 300;
// This width cap, in pixels, is shared by CapColumns and WidenColumns.
constexpr int MaxColumnWidth = 200;
// Scripts larger than this are refused rather than loaded into the editor.
constexpr qint64 MaxScriptBytes = 64 * 1024 * 1024;

const QString SqlFilter = QStringLiteral("Sql file (*.sql)|*.sql");

// This is used both to find the word before the caret and to decide whether a typed character
// narrows an open table list.
bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The text of a script file: a UTF-16 (either order) or UTF-8 byte order mark decides; without
// one, valid UTF-8 is taken as it is and anything else is read in the legacy code page.
QString DecodeScript(const QByteArray& bytes) {
    // Only the two UTF-16 marks are handled here, and the two mark bytes are dropped with mid(2)
    // before decoding; everything else goes to DecodeFileText.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return ToQString(DecodeFileText(std::string_view(bytes.constData(), bytes.size())));
}

}  // namespace

TSqlForm::TSqlForm(TDataOperator& dataOperator, QWidget* parent)
    : TQueryWindow(parent), FData(dataOperator) {
    setObjectName(QStringLiteral("SqlForm"));
    setWindowTitle(tr("Query"));
    setAccessibleName(tr("Query"));
    // The completion's field reader asks the data operator for the table's field types and turns
    // them into names; its errors raise to whoever asked for field proposals.
    FCompletion = std::make_unique<TSqlCompletion>([this](const std::string& table) {
        return FData.GetFieldNames(FData.GetFieldTypes("", table));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tlbQuery"));
    toolBar->setAccessibleName(tr("Query tools"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(toolBar);

    SqlEditor = new QsciScintilla(this);
    SqlEditor->setObjectName(QStringLiteral("SqlEditor"));
    SqlEditor->setAccessibleName(tr("SQL text"));
    FLexer = new TSqlLexer(SqlEditor);
    SqlEditor->setLexer(FLexer);
    SqlEditor->setUtf8(true);
    SqlEditor->setMarginWidth(0, 0);
    SqlEditor->setMarginWidth(1, 0);
    SqlEditor->setWrapMode(QsciScintilla::WrapNone);
    // The horizontal scroll bar appears only for lines wider than the editor.
    SqlEditor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    // With tracking on, Scintilla widens the scroll range as wider lines are displayed, starting
    // from a width of 1.
    SqlEditor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, true);
    // Ctrl+Space opens the window's own lists.
    if (QsciCommand* command = SqlEditor->standardCommands()->boundTo((Qt::CTRL | Qt::Key_Space).toCombined())) {
        command->setKey(0);
    }

    pnlGrid = new QWidget(this);
    pnlGrid->setObjectName(QStringLiteral("pnlGrid"));
    pnlGrid->setAccessibleName(tr("Result"));
    auto* gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    SqlGrid = new QTableView(pnlGrid);
    SqlGrid->setObjectName(QStringLiteral("SqlGrid"));
    SqlGrid->setAccessibleName(tr("Result grid"));
    DataSetSql = new TResultSetModel(this);
    DataSetSql->setObjectName(QStringLiteral("DataSetSql"));
    SqlGrid->setModel(DataSetSql);
    SqlGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SqlGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    SqlGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the same fixed height: the font's height plus 6 pixels.
    SqlGrid->verticalHeader()->setDefaultSectionSize(SqlGrid->fontMetrics().height() + 6);
    // Sizing columns to contents considers at most 200 rows instead of the whole model.
    SqlGrid->horizontalHeader()->setResizeContentsPrecision(200);
    // Columns sized from the first page widen for longer values as the user scrolls further;
    // a double click on a header's edge fits the column (the view's own behaviour).
    connect(SqlGrid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            Guarded([this] { WidenColumns(); }));
    SqlGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* actFont = new QAction(tr("Font"), SqlGrid);
    actFont->setObjectName(QStringLiteral("actFont"));
    SqlGrid->addAction(actFont);
    connect(actFont, &QAction::triggered, this, Guarded([this] { actFontExecute(); }));
    // The navigator works on the same grid and model; it sits above the refusal label and the grid
    // in this layout.
    dbnRecords = new TRecordNavigator(SqlGrid, DataSetSql, pnlGrid);
    gridLayout->addWidget(dbnRecords);
    lblGridMessage = new QLabel(pnlGrid);
    lblGridMessage->setObjectName(QStringLiteral("lblGridMessage"));
    lblGridMessage->setAccessibleName(tr("Refused edit"));
    lblGridMessage->setWordWrap(true);
    lblGridMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblGridMessage->setStyleSheet(QStringLiteral("color: red;"));
    lblGridMessage->hide();
    gridLayout->addWidget(lblGridMessage);
    gridLayout->addWidget(SqlGrid);

    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setAccessibleName(tr("Messages"));
    auto* infoLayout = new QVBoxLayout(pnlInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    memInfo = new QPlainTextEdit(pnlInfo);
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setAccessibleName(tr("Messages"));
    memInfo->setReadOnly(true);
    memInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoLayout->addWidget(memInfo);

    FResults = new QStackedWidget(this);
    FResults->setObjectName(QStringLiteral("pnlResult"));
    FResults->setAccessibleName(tr("Result"));
    FResults->addWidget(pnlGrid);
    FResults->addWidget(pnlInfo);

    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("splEditorResult"));
    FSplitter->setAccessibleName(tr("Editor and result"));
    FSplitter->setChildrenCollapsible(false);
    FSplitter->addWidget(SqlEditor);
    FSplitter->addWidget(FResults);
    // The result stack stays hidden until the first ShowPanel, so until then the editor fills the
    // splitter.
    FResults->hide();
    layout->addWidget(FSplitter, 1);

    SqlStatusBar = new QStatusBar(this);
    SqlStatusBar->setObjectName(QStringLiteral("SqlStatusBar"));
    SqlStatusBar->setAccessibleName(tr("Status"));
    SqlStatusBar->setSizeGripEnabled(false);
    layout->addWidget(SqlStatusBar);

    MakeActions();
    auto addButton = [&](QToolButton*& button, const char* name, QAction* action,
                         const QString& text, const QString& hint) {
        button = new QToolButton(toolBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        if (action) {
            button->setDefaultAction(action);
        } else {
            button->setText(text);
            button->setToolTip(hint);
        }
        button->setAccessibleName(action ? action->text() : text);
        toolBar->addWidget(button);
    };
    // Load and Save have no actions: their buttons carry their own text and tooltip and are
    // connected below.
    addButton(tbLoad, "tbLoad", nullptr, tr("Open Sql File"), tr("Open Sql File"));
    addButton(tbSave, "tbSave", nullptr, tr("Save Sql"), tr("Save Sql"));
    toolBar->addSeparator();
    addButton(tbClear, "tbClear", actClear, {}, {});
    addButton(tbRun, "tbRun", actRunSql, {}, {});
    addButton(tbBreak, "tbBreak", actBreak, {}, {});
    connect(tbLoad, &QToolButton::clicked, this, Guarded([this] { tbLoadClick(); }));
    connect(tbSave, &QToolButton::clicked, this, Guarded([this] { tbSaveClick(); }));

    FCompletionTimer = new QTimer(this);
    FCompletionTimer->setSingleShot(true);
    FCompletionTimer->setInterval(CompletionDelayMs);
    // The list run is the one asked for by the last comma or dot that started the timer; it is
    // then reset, so a later timeout does nothing.
    connect(FCompletionTimer, &QTimer::timeout, this, Guarded([this] {
                if (FPendingList == FieldList) {
                    FieldCompletionExecute();
                } else if (FPendingList == TableList) {
                    TableCompletionExecute();
                }
                FPendingList = 0;
            }));
    connect(SqlEditor, &QsciScintilla::SCN_CHARADDED, this,
            [this](int character) { RunGuarded([&] { OnCharAdded(character); }); });
    connect(SqlEditor, &QsciScintilla::userListActivated, this,
            [this](int id, const QString& text) { RunGuarded([&] { OnListChosen(id, text); }); });
    // Errors the model raises, such as a refused Post, go to ShowRefusal rather than a message
    // box.
    connect(DataSetSql, &TResultSetModel::errorRaised, this, &TSqlForm::ShowRefusal);
    connect(DataSetSql, &TResultSetModel::stateChanged, this, [this] {
        if (!DataSetSql->IsModified()) {
            lblGridMessage->hide();
        }
    });
    // Counting a large result runs like a statement: Break Execute cancels it.
    connect(DataSetSql, &TResultSetModel::countStarted, this, Guarded([this] {
                if (!FRunning) {
                    SetRunning(true);
                    FCounting = true;
                }
            }));
    connect(DataSetSql, &TResultSetModel::countFinished, this, Guarded([this] {
                if (FCounting) {
                    FCounting = false;
                    SetRunning(false);
                }
                ShowRecordCount();
            }));
    // Refresh reopens the last grid statement, but not while something runs and not when no
    // statement was opened yet.
    connect(dbnRecords, &TRecordNavigator::refreshRequested, this, Guarded([this] {
                if (!FLastSelect.empty() && !FRunning) {
                    OpenResultSet(ToQString(FLastSelect));
                }
            }));
    connect(SqlGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Leaving an edited row writes it, as the navigator's Post does.
                if (DataSetSql->IsModified() && previous.row() == DataSetSql->PendingRow() &&
                    current.row() != previous.row()) {
                    RunGuarded([this] { DataSetSql->Post(); });
                }
                dbnRecords->UpdateButtons();
            });
    // FormCreate needs the editor, the lexer and the completion made above.
    FormCreate();
}

namespace {

// The value is a list of two size strings, one per pane, written by the destructor and read by
// KeptSplit.
const char kSplitKey[] = "Windows/QueryWindow/split";

}  // namespace

QList<int> TSqlForm::KeptSplit() const {
    // Any part that is not a number or lies outside 1..100000, or a count other than two, yields
    // an empty list, and ShowPanel then keeps its default; for example ["150","400"] gives {150,
    // 400} and ["150"] gives {}.
    const QStringList parts = QSettings().value(QString::fromLatin1(kSplitKey)).toStringList();
    QList<int> sizes;
    for (const QString& part : parts) {
        bool number = false;
        const int size = part.toInt(&number);
        if (!number || size < 1 || size > 100000) {
            return {};
        }
        sizes.append(size);
    }
    return sizes.size() == 2 ? sizes : QList<int>();
}

TSqlForm::~TSqlForm() {
    // The split between the editor and the result, for the next query window.
    if (FArranged) {
        QStringList parts;
        for (const int size : FSplitter->sizes()) {
            parts.append(QString::number(size));
        }
        if (parts.size() == 2 && !parts.contains(QStringLiteral("0"))) {
            QSettings().setValue(QString::fromLatin1(kSplitKey), parts);
        }
    }
    // The model shows the server result until the widgets go, after the members: it lets go of
    // the query first.
    if (FServerQuery != nullptr) {
        DataSetSql->Close();
    }
}

void TSqlForm::MakeActions() {
    // Each action is added to the window with WidgetWithChildrenShortcut, so its keys act only
    // while the focus is inside this window.
    auto make = [this](const char* name, const QString& text, const QString& hint,
                       const QList<QKeySequence>& keys) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint.isEmpty() ? text : hint);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    actRunSql =
        make("actRunSql", tr("Run"), tr("Execute"),
             {QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5),
              QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    actClear = make("actClear", tr("Clear"), tr("Clear Text"), {});
    actBreak = make("actBreak", tr("Break Execute"), QString(),
                    {QKeySequence(Qt::SHIFT | Qt::Key_Escape), QKeySequence(Qt::Key_F10)});
    // Break becomes enabled only through SetRunning(true).
    actBreak->setEnabled(false);
    auto* complete = make("actCompletion", tr("Complete"), QString(),
                          {QKeySequence(Qt::CTRL | Qt::Key_Space)});
    connect(actRunSql, &QAction::triggered, this, Guarded([this] { actRunSqlExecute(); }));
    connect(actClear, &QAction::triggered, this, Guarded([this] { actClearExecute(); }));
    connect(actBreak, &QAction::triggered, this, Guarded([this] { actBreakExecute(); }));
    connect(complete, &QAction::triggered, this, Guarded([this] { CompletionExecute(); }));
}

void TSqlForm::FormCreate() {
    // An error here is shown in a message box; the list stays empty.
    const std::vector<std::string> tables = ListTables(FData, "");
    FCompletion->SetTableNames(tables);
    QByteArray names;
    for (const std::string& table : tables) {
        // The lexer receives the names as one space-separated list, with a trailing space.
        names += QByteArray::fromStdString(table) + ' ';
    }
    FLexer->SetTableNames(names);
    SqlEditor->setLexer(FLexer);  // the editor reads the lexer's keyword sets when it is set
}

void TSqlForm::showEvent(QShowEvent* event) {
    TQueryWindow::showEvent(event);
    // FShown makes FormShow run on the first show only, not each time the window is shown again.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TSqlForm::FormShow() {
    SqlEditor->setFocus();
}

bool TSqlForm::CanClose() {
    if (FRunning) {
        actBreakExecute();
        return false;  // closes once the statement has stopped
    }
    return true;
}

// This only asks the running statement to stop; it does not wait for it.
void TSqlForm::Terminate() {
    if (FRunning) {
        actBreakExecute();
    }
}

void TSqlForm::SetSqlText(const QString& sql) {
    SqlEditor->setText(sql);
}

void TSqlForm::LoadSqlFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw TException("The script file \"" + ToUtf8(fileName) +
                         "\" cannot be read: " + ToUtf8(file.errorString()) + ".");
    }
    // The size is checked before reading, and read(MaxScriptBytes + 1) still bounds what is read
    // if the file grew after the check.
    if (file.size() > MaxScriptBytes) {
        throw TException("The script file \"" + ToUtf8(fileName) +
                         "\" is too large to edit (more than 64 MB).");
    }
    const QByteArray bytes = file.read(MaxScriptBytes + 1);
    SqlEditor->setText(DecodeScript(bytes));
}

void TSqlForm::ShowPanel(QWidget* panel) {
    // The first call shows the stack; for a splitter 600 pixels high this gives sizes 100 and 500,
    // and for one 150 high it gives 100 and 100, before any kept split replaces them.
    if (!FArranged) {
        // The editor gives way to a 100-pixel pane at the top.
        FArranged = true;
        FResults->show();
        FSplitter->setSizes({100, std::max(100, FSplitter->height() - 100)});
        // Or as the user left the editor and the result in an earlier window.
        const QList<int> kept = KeptSplit();
        if (!kept.isEmpty()) {
            FSplitter->setSizes(kept);
        }
    }
    FResults->setCurrentWidget(panel);
}

void TSqlForm::AddMemoLine(const QString& line) {
    memInfo->appendPlainText(line);
}

void TSqlForm::SetMemoColor(const QColor& color) {
    QPalette palette = memInfo->palette();
    palette.setColor(QPalette::Text, color);
    memInfo->setPalette(palette);
}

void TSqlForm::ShowRefusal(const QString& message) {
    // A refusal is shown above the grid only while the grid pane is current and a result is open;
    // otherwise it goes to the messages like any other error.
    if (FResults->currentWidget() != pnlGrid || !DataSetSql->IsOpen()) {
        ShowError(message);
        return;
    }
    // An edit the database refused: said above the grid, which stays as it was with the row
    // still in edit, and kept in the messages.
    lblGridMessage->setText(message);
    lblGridMessage->show();
    AddMemoLine(message);
    SetMemoColor(Qt::red);
}

void TSqlForm::ShowError(const QString& message) {
    ShowPanel(pnlInfo);
    AddMemoLine(message);
    SetMemoColor(Qt::red);
}

// Load, Run and Clear are disabled while running but Save is not, and Break is enabled only then.
void TSqlForm::SetRunning(bool running) {
    FRunning = running;
    actBreak->setEnabled(running);
    actRunSql->setEnabled(!running);
    actClear->setEnabled(!running);
    tbLoad->setEnabled(!running);
    SqlEditor->viewport()->setCursor(running ? Qt::BusyCursor : Qt::IBeamCursor);
    FData.Connection().SetPumpWhileRunning(running);
    SqlStatusBar->showMessage(running ? tr("Running...") : QString());
}

void TSqlForm::actRunSqlExecute() {
    if (FRunning) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    // A selection runs on its own in place of the whole text.
    const QString text = SqlEditor->hasSelectedText() ? SqlEditor->selectedText() : SqlEditor->text();
    memInfo->clear();
    SetMemoColor(Qt::black);
    // On a server, only exactly one row-returning statement goes to the grid; several statements,
    // selects included, run as a script, where a select's line gives the rows it returned.
    if (FData.IsServer()) {
        const std::vector<std::string> statements = SplitPgStatements(ToUtf8(text));
        if (statements.size() == 1 && ReturnsPgRows(statements.front())) {
            ShowPanel(pnlGrid);
            OpenResultSet(ToQString(statements.front()));
            CapColumns();
            return;
        }
        ExecuteServerScript(statements);
    } else if (text.trimmed().toLower().startsWith(QLatin1String("select"))) {
        ShowPanel(pnlGrid);
        OpenResultSet(text);
        CapColumns();
        return;
    } else {
        ExecuteScript(text);
    }
    ShowPanel(pnlInfo);
    // Only scripts are timed, because both grid paths return above; for example 1234 ms prints
    // "1.234 seconds. ".
    FLastRunMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    AddMemoLine(QString::number(static_cast<double>(FLastRunMs) / 1000.0, 'g', 15) +
                QStringLiteral(" seconds. "));
}

void TSqlForm::OpenResultSet(const QString& text) {
    DataSetSql->Close();
    // One trailing semicolon is dropped before the statement is kept for Refresh and opened; for
    // example "select 1;\n" becomes "select 1".
    QString statement = text.trimmed();
    if (statement.endsWith(QLatin1Char(';'))) {
        statement.chop(1);
    }
    FLastSelect = ToUtf8(statement);
    SetRunning(true);
    try {
        if (FData.IsServer()) {
            OpenServerResult(FLastSelect);
        } else {
            DataSetSql->Open(FData.Connection(), FLastSelect);
        }
    } catch (const TException& e) {
        // Clearing the running state here makes the check below skip the count display after a
        // failed open.
        SetRunning(false);
        ShowError(ToQString(std::string_view(e.what())));
    }
    if (FRunning) {
        SetRunning(false);
        ShowRecordCount();
        if (!DataSetSql->IsCounted()) {
            // The first page is shown first; the rest is counted once the grid has painted.
            QTimer::singleShot(0, this, [this] { DataSetSql->fetchMore(QModelIndex()); });
        }
    }
    // The title comes from the editor's first line rather than from the statement that was run,
    // with its line ending stripped.
    QString firstLine = SqlEditor->text(0);
    while (firstLine.endsWith(QLatin1Char('\n')) || firstLine.endsWith(QLatin1Char('\r'))) {
        firstLine.chop(1);
    }
    setWindowTitle(tr("Query - ") + firstLine);
}

TServerQuery& TSqlForm::ServerQuery() {
    if (FServerQuery == nullptr) {
        FServerQuery = std::make_unique<TServerQuery>();
    }
    // On this thread: reading the operator's connection settings must not meet its use here.
    FServerQuery->Connect(FData.Server());
    return *FServerQuery;
}

void TSqlForm::OpenServerResult(const std::string& select) {
    TServerQuery& query = ServerQuery();
    try {
        // The TBusy lives on this thread around the worker, so Row answers only from its cache
        // meanwhile, and FailureMessage can tell a Cancel apart once it has ended.
        const TServerQuery::TBusy busy(query);
        RunOffThread([&] { query.Open(select); });
    } catch (const TException& e) {
        throw TException(query.FailureMessage(e));
    }
    // The model is given the query only after a successful open; after a failure it stays closed
    // from OpenResultSet's Close.
    DataSetSql->OpenServer(query);
}

void TSqlForm::ShowRecordCount() {
    if (!DataSetSql->IsOpen()) {
        SqlStatusBar->clearMessage();
    } else if (DataSetSql->IsCounted()) {
        // %n picks the plural form; the count is cast to int for tr.
        SqlStatusBar->showMessage(tr("%n record(s)", nullptr,
                                     static_cast<int>(DataSetSql->CountedRecords())));
    } else {
        SqlStatusBar->showMessage(tr("%n record(s) so far, counting...", nullptr,
                                     static_cast<int>(DataSetSql->rowCount())));
    }
}

void TSqlForm::CapColumns() {
    if (!DataSetSql->IsOpen()) {
        return;
    }
    // Columns are first fitted to their contents and then capped; for example, a column that would
    // be 350 pixels wide ends at 200.
    SqlGrid->resizeColumnsToContents();
    for (int column = 0; column < DataSetSql->columnCount(); ++column) {
        if (SqlGrid->columnWidth(column) > MaxColumnWidth) {
            SqlGrid->setColumnWidth(column, MaxColumnWidth);
        }
    }
}

void TSqlForm::WidenColumns() {
    if (!DataSetSql->IsOpen()) {
        return;
    }
    // The rows on screen now: a column grows for a longer value further down (up to the cap),
    // and never narrows, so what the user has seen keeps its place.
    for (int column = 0; column < DataSetSql->columnCount(); ++column) {
        const int width = SqlGrid->columnWidth(column);
        // Columns already at the cap are skipped; sizeHintForColumn measures the rows currently
        // shown.
        if (width >= MaxColumnWidth) {
            continue;
        }
        const QAbstractItemView& view = *SqlGrid;
        const int wanted = std::min(view.sizeHintForColumn(column), MaxColumnWidth);
        if (wanted > width) {
            SqlGrid->setColumnWidth(column, wanted);
        }
    }
}

void TSqlForm::ExecuteScript(const QString& text) {
    DataSetSql->Close();
    ShowPanel(pnlInfo);
    SetRunning(true);
    TConnection& connection = FData.Connection();
    // The first failing statement stops the loop, so the statements after it are not run and its
    // message is shown in red.
    for (const std::string& statement : SplitSqlScript(ToUtf8(text))) {
        try {
            const std::int64_t affected = connection.Execute(statement);
            AddMemoLine(QString::number(affected) + QStringLiteral(" Affected"));
        } catch (const TException& e) {
            AddMemoLine(ToQString(std::string_view(e.what())));
            AddMemoLine(QString());
            SetMemoColor(Qt::red);
            break;
        }
    }
    SetRunning(false);
}

void TSqlForm::ExecuteServerScript(const std::vector<std::string>& statements) {
    DataSetSql->Close();
    ShowPanel(pnlInfo);
    SetRunning(true);
    try {
        TServerQuery& query = ServerQuery();
        // Each statement runs on the worker under its own TBusy. A failure, or a failed connect in
        // ServerQuery(), ends the loop through the outer catch.
        for (const std::string& statement : statements) {
            std::int64_t affected = 0;
            try {
                const TServerQuery::TBusy busy(query);
                RunOffThread([&] { affected = query.Execute(statement); });
            } catch (const TException& e) {
                throw TException(query.FailureMessage(e));
            }
            AddMemoLine(QString::number(affected) + QStringLiteral(" Affected"));
        }
    } catch (const TException& e) {
        AddMemoLine(ToQString(std::string_view(e.what())));
        AddMemoLine(QString());
        SetMemoColor(Qt::red);
    }
    SetRunning(false);
}

void TSqlForm::actClearExecute() {
    SqlEditor->clear();
    // Emptying the undo buffer means the clear cannot be undone.
    SqlEditor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
}

void TSqlForm::actBreakExecute() {
    if (!FRunning) {
        return;
    }
    // On a server there is nothing to cancel until a query has been made; otherwise the data
    // operator's connection is interrupted.
    if (FData.IsServer()) {
        if (FServerQuery != nullptr) {
            FServerQuery->Cancel();
        }
    } else {
        FData.Connection().Interrupt();
    }
}

void TSqlForm::tbLoadClick() {
    TFileDialogRequest request;
    request.Kind = TFileDialogRequest::TKind::Open;
    request.Caption = tr("Open Sql File");
    request.Filter = SqlFilter;
    request.DefaultExtension = QStringLiteral("sql");
    const std::optional<QString> file = AskFileName(this, request);
    if (!file) {
        return;
    }
    try {
        LoadSqlFile(*file);
    } catch (const TException& e) {
        ShowMessage(e.what());
    }
}

void TSqlForm::tbSaveClick() {
    // An empty editor is never saved, and no dialog is shown for it.
    if (SqlEditor->text().isEmpty()) {
        return;
    }
    TFileDialogRequest request;
    request.Kind = TFileDialogRequest::TKind::Save;
    request.Caption = tr("Save Sql");
    request.Filter = SqlFilter;
    request.DefaultExtension = QStringLiteral("sql");
    const std::optional<QString> file = AskFileName(this, request);
    if (!file) {
        return;
    }
    QFile out(*file);
    // Opening, writing and flushing are each checked; the text is written as UTF-8 without a byte
    // order mark.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(SqlEditor->text().toUtf8()) < 0 || !out.flush()) {
        ShowMessage("The script file \"" + ToUtf8(*file) +
                    "\" cannot be written: " + ToUtf8(out.errorString()) + ".");
        return;
    }
    out.close();
    ShowMessage("Sql File \"" + ToUtf8(*file) + "\" Saved");
}

void TSqlForm::actFontExecute() {
    QFontDialog dialog(SqlGrid->font(), this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (ExecModal(dialog) == QDialog::Accepted) {
        SqlGrid->setFont(dialog.selectedFont());
    }
}

QString TSqlForm::WordBeforeCaret() const {
    int line = 0;
    int index = 0;
    SqlEditor->getCursorPosition(&line, &index);
    const QString text = SqlEditor->text(line).left(index);
    int start = static_cast<int>(text.size());
    // The scan walks back over word characters; for example "from cu" with the caret at its end
    // gives "cu".
    while (start > 0 && IsWordChar(text.at(start - 1))) {
        --start;
    }
    return text.mid(start);
}

void TSqlForm::ShowList(int id, const QStringList& items) {
    FShownList = id;
    FShownItems = items;
    if (items.isEmpty()) {
        if (SqlEditor->isListActive()) {
            SqlEditor->cancelList();
        }
        FShownList = 0;
        return;
    }
    // The list shows at most 5 rows and ignores case; for the table list, typing any of "()[]. "
    // accepts the current item.
    SqlEditor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, 5);
    SqlEditor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETIGNORECASE, true);
    SqlEditor->SendScintilla(QsciScintillaBase::SCI_AUTOCSETFILLUPS,
                             id == TableList ? "()[]. " : "");
    SqlEditor->showUserList(id, items);
}

QStringList TSqlForm::CompletionItems() const {
    // The shown items are reported only while the editor's list is still open.
    return SqlEditor->isListActive() ? FShownItems : QStringList();
}

void TSqlForm::TableCompletionExecute() {
    const std::string word = ToUtf8(WordBeforeCaret());
    ShowList(TableList, ToQStringList(FCompletion->TableProposals(word)));
}

void TSqlForm::FieldCompletionExecute() {
    // Reading the fields may raise: that goes to the application's error handler.
    ShowList(FieldList, ToQStringList(FCompletion->FieldProposals(ToUtf8(SqlEditor->text()))));
}

void TSqlForm::CompletionExecute() {
    int line = 0;
    int index = 0;
    SqlEditor->getCursorPosition(&line, &index);
    const QString before = SqlEditor->text(line).left(index);
    int end = static_cast<int>(before.size());
    while (end > 0 && IsWordChar(before.at(end - 1))) {
        --end;
    }
    // For example, "o.na" with the caret at its end finds a dot before the word and proposes
    // fields, while "from cu" proposes tables.
    if (end > 0 && before.at(end - 1) == QLatin1Char('.')) {
        FieldCompletionExecute();
    } else {
        TableCompletionExecute();
    }
}

void TSqlForm::OnCharAdded(int character) {
    // A comma or a dot only starts the timer; a word character typed while the table list is open
    // filters it at once.
    if (character == ',') {
        FPendingList = TableList;
        FCompletionTimer->start();
    } else if (character == '.') {
        FPendingList = FieldList;
        FCompletionTimer->start();
    } else if (FShownList == TableList && SqlEditor->isListActive() &&
               IsWordChar(QChar(character))) {
        TableCompletionExecute();  // narrows the list to the word typed so far
    }
}

void TSqlForm::OnListChosen(int id, const QString& text) {
    static_cast<void>(id);
    int line = 0;
    int index = 0;
    SqlEditor->getCursorPosition(&line, &index);
    // The chosen text replaces the word before the caret: its length is counted in UTF-8 bytes and
    // subtracted from the caret's index on the line.
    const int wordLength = static_cast<int>(WordBeforeCaret().toUtf8().size());
    SqlEditor->setSelection(line, index - wordLength, line, index);
    SqlEditor->replaceSelectedText(text);
    FShownList = 0;
}

}  // namespace tavrio
