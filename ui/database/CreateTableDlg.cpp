/*
 * A dialog in which the user defines a new table as grid rows (name, data type, Not Null, index
 * kind, primary key) and has the table creator build it. FillGrid seeds one row per proposed
 * column and, on a server, fills the schema chooser; Execute then shows the dialog modally. OK
 * commits any open cell editor, runs Validate, copies the grid into a TTableInfo that the creator
 * sees only while CreateTable runs, and shows the SQL and outcome in the message window. FUpdating
 * is raised around every programmatic cell change so that CellChanged ignores the itemChanged
 * signals those changes emit.
 */
#include "ui/database/CreateTableDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "database/DataOperator.h"
#include "database/TableCreator.h"
#include "database/TableInfo.h"
#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guarded.h"
#include "ui/common/QtText.h"
#include "ui/database/ComboDelegate.h"
#include "ui/database/SqlMessageForm.h"

namespace tavrio {

namespace {

// Index choices for the Index column's drop-down. AddRow puts the first entry in rows that have a
// data type; rows added with no type get empty text, which matches the last entry.
const QStringList& IndexKinds() {
    static const QStringList kinds = {QStringLiteral("No"), QStringLiteral("Yes"),
                                      QStringLiteral("Yes (Unique)"), QString()};
    return kinds;
}

bool IsChecked(const QTableWidgetItem* item) {
    return item != nullptr && item->checkState() == Qt::Checked;
}

QString TextOf(const QTableWidgetItem* item) {
    return item != nullptr ? item->text() : QString();
}

}  // namespace

// Widgets are parented to the dialog, so Qt deletes them with it; the creator and the columns
// arrive later through the setters.
TCreateTableDlg::TCreateTableDlg(QWidget* parent)
    : QDialog(parent),
      FTableName(new QLineEdit(this)),
      FSchemaLabel(new QLabel(tr("Schema"), this)),
      FSchema(new QComboBox(this)),
      FGrid(new QTableWidget(0, 5, this)),
      FInsert(new QPushButton(this)),
      FDelete(new QPushButton(this)),
      FOK(new QPushButton(tr("OK"), this)),
      FCancel(new QPushButton(tr("Cancel"), this)),
      FSqlMessage(new TSqlMessageForm(this)) {
    setObjectName(QStringLiteral("CreateTableDlg"));
    setWindowTitle(tr("Create Table"));
    setAccessibleName(windowTitle());

    auto* nameLabel = new QLabel(tr("Table Name"), this);
    nameLabel->setObjectName(QStringLiteral("lblTableName"));
    FTableName->setObjectName(QStringLiteral("edtTableName"));
    FTableName->setAccessibleName(nameLabel->text());
    nameLabel->setBuddy(FTableName);

    FSchemaLabel->setObjectName(QStringLiteral("lblSchema"));
    FSchema->setObjectName(QStringLiteral("cbSchema"));
    FSchema->setAccessibleName(FSchemaLabel->text());
    FSchemaLabel->setBuddy(FSchema);
    // Shown only by FillSchemas, and only when the creator's operator is a server.
    FSchemaLabel->hide();
    FSchema->hide();

    FGrid->setObjectName(QStringLiteral("grdColumns"));
    FGrid->setAccessibleName(tr("Columns"));
    FGrid->setHorizontalHeaderLabels({tr("Column Name"), tr("Data Type"), tr("Not Null"),
                                      tr("Index"), tr("Primary Key")});
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    FGrid->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    FGrid->setColumnWidth(colDataType, 110);
    FGrid->setColumnWidth(colNotNull, 70);
    FGrid->setColumnWidth(colIndex, 90);
    FGrid->setColumnWidth(colPrimaryKey, 90);
    // Rows are a little taller than the font so the check boxes and combo editors fit.
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 8);
    FGrid->setItemDelegateForColumn(
        colDataType, new TComboDelegate(
                         [this](const QModelIndex&) {
                             // FCreator is read each time an editor opens, so a creator set after
                             // construction is used; with no creator the drop-down is empty.
                             return FCreator ? ToQStringList(FCreator->DataTypes()) : QStringList();
                         },
                         false, FGrid));
    FGrid->setItemDelegateForColumn(
        colIndex, new TComboDelegate([](const QModelIndex&) { return IndexKinds(); }, false, FGrid));
    // Lets eventFilter see the grid's key presses before the grid handles them.
    FGrid->installEventFilter(this);
    connect(FGrid, &QTableWidget::itemChanged, this, &TCreateTableDlg::CellChanged);

    FInsert->setObjectName(QStringLiteral("btnInsert"));
    FInsert->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    FInsert->setText(tr("+"));
    FInsert->setToolTip(tr("Insert Column"));
    FInsert->setAccessibleName(tr("Insert Column"));
    FDelete->setObjectName(QStringLiteral("btnDelete"));
    FDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    FDelete->setText(tr("-"));
    FDelete->setToolTip(tr("Delete Column"));
    FDelete->setAccessibleName(tr("Delete Column"));
    for (QPushButton* button : {FInsert, FDelete}) {
        // Without this a focused Insert or Delete button would take Enter from OK, the default
        // button.
        button->setAutoDefault(false);
    }
    connect(FInsert, &QPushButton::clicked, this, Guarded([this] { btnInsertClick(); }));
    connect(FDelete, &QPushButton::clicked, this, Guarded([this] { btnDeleteClick(); }));

    FOK->setObjectName(QStringLiteral("OKBtn"));
    FOK->setAccessibleName(FOK->text());
    FOK->setDefault(true);
    FCancel->setObjectName(QStringLiteral("CancelBtn"));
    FCancel->setAccessibleName(FCancel->text());
    FCancel->setAutoDefault(false);
    connect(FOK, &QPushButton::clicked, this, Guarded([this] { OKBtnClick(); }));
    connect(FCancel, &QPushButton::clicked, this, Guarded([this] { CancelBtnClick(); }));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(FTableName, 1);
    nameRow->addWidget(FSchemaLabel);
    nameRow->addWidget(FSchema);
    auto* side = new QVBoxLayout;
    side->addWidget(FInsert);
    side->addWidget(FDelete);
    side->addStretch(1);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(FGrid, 1);
    gridRow->addLayout(side);
    auto* inner = new QVBoxLayout(frame);
    inner->addLayout(nameRow);
    inner->addLayout(gridRow, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    resize(680, 380);
}

TCreateTableDlg::~TCreateTableDlg() = default;

// Not owned; the data type list, validation rules and table creation all go through it, and each
// of them tolerates it being null.
void TCreateTableDlg::SetCreator(TTableCreator* creator) {
    FCreator = creator;
}

void TCreateTableDlg::SetTableName(const QString& name) {
    FTableName->setText(name);
}

QString TCreateTableDlg::GetTableName() const {
    return FTableName->text();
}

// True only when there is a creator, it has an operator, and that operator reports a server.
bool TCreateTableDlg::OnServer() const {
    return FCreator != nullptr && FCreator->Operator() != nullptr &&
           FCreator->Operator()->IsServer();
}

QString TCreateTableDlg::GetSchema() const {
    return OnServer() ? FSchema->currentText() : QString();
}

// Returns false both on a file, where GetSchema is empty, and when the box already shows the
// schema. The blocker keeps the box's change signal quiet while it is added to or moved.
bool TCreateTableDlg::ShowSchemaIn(QComboBox& schemas) const {
    const QString schema = GetSchema();
    if (schema.isEmpty() || schema == schemas.currentText()) {
        return false;
    }
    const QSignalBlocker blocker(&schemas);
    int index = schemas.findText(schema);
    if (index < 0) {
        schemas.addItem(schema);
        index = schemas.count() - 1;
    }
    schemas.setCurrentIndex(index);
    return true;
}

// The chooser is cleared and its visibility set on every call, so switching between a file and a
// server never leaves stale schemas behind.
void TCreateTableDlg::FillSchemas() {
    const bool server = OnServer();
    FSchemaLabel->setVisible(server);
    FSchema->setVisible(server);
    FSchema->clear();
    if (!server) {
        return;
    }
    TDataOperator& dataOperator = *FCreator->Operator();
    // The wanted schema wins only if the server lists it. For example, a wanted "sales" that is
    // missing falls back to the default schema.
    QString chosen = FWantedSchema;
    try {
        FSchema->addItems(ToQStringList(dataOperator.GetSchemaList()));
        if (chosen.isEmpty() || FSchema->findText(chosen) < 0) {
            chosen = ToQString(dataOperator.GetDefaultSchema());
        }
    } catch (const std::exception& e) {
        // An error skips the selection below and leaves the chooser with no current schema.
        ShowMessage(e.what());
        return;
    }
    // findText gives -1 when the default is not listed either, which leaves nothing selected.
    FSchema->setCurrentIndex(FSchema->findText(chosen));
}

// Inserts at `row`, so later rows move down. FUpdating keeps CellChanged out while the six items
// are being placed.
void TCreateTableDlg::AddRow(int row, const QString& name, const QString& dataType) {
    FUpdating = true;
    FGrid->insertRow(row);
    FGrid->setItem(row, colName, new QTableWidgetItem(name));
    FGrid->setItem(row, colDataType, new QTableWidgetItem(dataType));
    for (int column : {colNotNull, colPrimaryKey}) {
        auto* box = new QTableWidgetItem;
        // Not Null and Primary Key are check boxes only; they carry no text editor.
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        FGrid->setItem(row, column, box);
    }
    FGrid->setItem(row, colIndex, new QTableWidgetItem(dataType.isEmpty() ? QString()
                                                                          : IndexKinds().front()));
    FUpdating = false;
    // Called after FUpdating is cleared; UpdateKeyCells raises and clears the flag itself.
    UpdateKeyCells(row);
}

// Every row gets the creator's default type whatever type the proposal named; with no creator the
// type is empty, so Index is empty too.
void TCreateTableDlg::FillGrid() {
    FillSchemas();
    FGrid->setRowCount(0);
    const QString type = FCreator ? ToQString(FCreator->DefaultDataType()) : QString();
    for (std::size_t i = 0; i < FColumns.Count(); ++i) {
        AddRow(FGrid->rowCount(), ToQString(FColumns.Name(i)), type);
    }
}

// FCreated is reset here and set only by OKBtnClick, so a cancelled or closed dialog reports
// false.
bool TCreateTableDlg::Execute() {
    FCreated = false;
    // A read-only database is said at once, before the user describes a table it cannot hold.
    if (FCreator != nullptr) {
        try {
            FCreator->RequireWritable();
        } catch (const std::exception& e) {
            ShowMessage(e.what());
            return false;
        }
    }
    // The modal result is not used; FCreated alone says whether a table was made.
    ExecModal(*this);
    return FCreated;
}

// A type that matches any NoIndexTypes entry, ignoring case, makes the row unkeyable; with no
// creator every row stays keyable.
void TCreateTableDlg::UpdateKeyCells(int row) {
    bool keyable = true;
    if (FCreator != nullptr) {
        const QString type = TextOf(FGrid->item(row, colDataType));
        for (const std::string& noIndex : FCreator->NoIndexTypes()) {
            if (type.compare(ToQString(noIndex), Qt::CaseInsensitive) == 0) {
                keyable = false;
            }
        }
    }
    FUpdating = true;
    for (int column : {colIndex, colPrimaryKey}) {
        QTableWidgetItem* item = FGrid->item(row, column);
        if (item == nullptr) {
            continue;
        }
        Qt::ItemFlags flags = Qt::ItemIsSelectable;
        // Index is edited through its combo delegate while Primary Key is a check box. Leaving out
        // ItemIsEnabled greys either cell and blocks input while keeping its flag kind.
        flags |= column == colIndex ? Qt::ItemIsEditable : Qt::ItemIsUserCheckable;
        if (keyable) {
            flags |= Qt::ItemIsEnabled;
        }
        item->setFlags(flags);
        // The colours follow the enabled state, so an unkeyable cell looks disabled as well as
        // being disabled.
        item->setBackground(palette().brush(keyable ? QPalette::Base : QPalette::Window));
        item->setForeground(palette().brush(keyable ? QPalette::Active : QPalette::Disabled,
                                            QPalette::Text));
    }
    FUpdating = false;
}

void TCreateTableDlg::CellChanged(QTableWidgetItem* item) {
    // Ignores the dialog's own changes, including the check states set below, which would
    // otherwise recurse into this handler.
    if (FUpdating) {
        return;
    }
    const int row = item->row();
    // A new data type can change whether the row may be indexed or keyed.
    if (item->column() == colDataType) {
        UpdateKeyCells(row);
    } else if (item->column() == colPrimaryKey && IsChecked(item)) {
        FUpdating = true;
        if (QTableWidgetItem* notNull = FGrid->item(row, colNotNull)) {
            notNull->setCheckState(Qt::Checked);
        }
        for (int other = 0; other < FGrid->rowCount(); ++other) {
            QTableWidgetItem* key = FGrid->item(other, colPrimaryKey);
            if (other != row && key != nullptr) {
                key->setCheckState(Qt::Unchecked);
            }
        }
        FUpdating = false;
    }
}

// With current row 2 the new row goes in at 2 and the old row 2 becomes 3; with no current row it
// is appended.
void TCreateTableDlg::btnInsertClick() {
    const int current = FGrid->currentRow();
    const int row = current >= 0 ? current : FGrid->rowCount();
    AddRow(row, QString(), QString());
    FGrid->setCurrentCell(row, colName);
}

void TCreateTableDlg::btnDeleteClick() {
    // A press with no current row does nothing.
    const int current = FGrid->currentRow();
    if (current >= 0) {
        FGrid->removeRow(current);
    }
}

bool TCreateTableDlg::eventFilter(QObject* watched, QEvent* event) {
    // The grid is in insert mode: moving down from the last row adds an empty row.
    if (watched == FGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Down on the last row is taken. The new row keeps the current column, or column 0
        // when none is current, and returning true stops the grid from also moving.
        if (key->key() == Qt::Key_Down && FGrid->currentRow() == FGrid->rowCount() - 1) {
            const int column = std::max(FGrid->currentColumn(), 0);
            AddRow(FGrid->rowCount(), QString(), QString());
            FGrid->setCurrentCell(FGrid->rowCount() - 1, column);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCreateTableDlg::SelectCell(int row, int column) {
    // Focus goes to the grid first so the selected cell is visible to the user when the message
    // box closes.
    FGrid->setFocus();
    FGrid->setCurrentCell(row, column);
    FGrid->scrollToItem(FGrid->item(row, column));
}

// Checks run in order: table name, then any rows, then row by row the name, forbidden characters
// and data type. The first failure returns, so only one problem is reported at a time.
QString TCreateTableDlg::Validate() {
    if (FTableName->text().trimmed().isEmpty()) {
        FTableName->setFocus();
        return tr("Please input Table Name");
    }
    if (FGrid->rowCount() == 0) {
        FGrid->setFocus();
        return tr("No Column, Please add");
    }
    for (int row = 0; row < FGrid->rowCount(); ++row) {
        // Rows are shown to the user counting from 1, so grid row 0 is reported as "Row: 1".
        const QString number = QString::number(row + 1);
        const QString name = TextOf(FGrid->item(row, colName));
        if (name.isEmpty()) {
            SelectCell(row, colName);
            return tr("Please input Column Name, Row: ") + number;
        }
        if (FCreator != nullptr) {
            for (const std::string& invalid : FCreator->InvalidNameChars()) {
                if (name.contains(ToQString(invalid))) {
                    SelectCell(row, colName);
                    return tr("Column Name can not contain char \" ") + ToQString(invalid) +
                           tr(" \", Row: ") + number;
                }
            }
        }
        if (TextOf(FGrid->item(row, colDataType)).isEmpty()) {
            SelectCell(row, colDataType);
            return tr("Please select Data Type, Row: ") + number;
        }
    }
    return {};
}

// Cells are copied as their text; the Index cell's text is passed as it is, so the creator
// receives the drop-down wording.
TTableInfo TCreateTableDlg::MakeTableInfo() const {
    TTableInfo info;
    info.TableName = ToUtf8(FTableName->text());
    info.Schema = ToUtf8(GetSchema());
    for (int row = 0; row < FGrid->rowCount(); ++row) {
        info.AddColumn(ToUtf8(TextOf(FGrid->item(row, colName))),
                       ToUtf8(TextOf(FGrid->item(row, colDataType))),
                       IsChecked(FGrid->item(row, colNotNull)),
                       ToUtf8(TextOf(FGrid->item(row, colIndex))),
                       IsChecked(FGrid->item(row, colPrimaryKey)));
    }
    return info;
}

void TCreateTableDlg::OKBtnClick() {
    FCreated = false;
    // An open cell editor holds the last choice until it is committed.
    if (QWidget* editor = FGrid->focusWidget(); editor != nullptr && editor != FGrid) {
        // Validate and MakeTableInfo read item text, so the editor's value has to reach its item
        // before they run.
        FGrid->setCurrentIndex(FGrid->currentIndex());
    }
    const QString problem = Validate();
    if (!problem.isEmpty()) {
        ShowMessage(ToUtf8(problem));
        return;
    }
    // Without a creator the dialog stays open and nothing is created.
    if (FCreator == nullptr) {
        return;
    }
    const TTableInfo info = MakeTableInfo();
    // The creator holds a pointer to this local only for the call and is cleared afterwards, so it
    // never keeps a pointer to the finished stack object.
    FCreator->SetTableInfo(&info);
    QString message = tr("Table created.");
    bool created = false;
    try {
        FCreator->CreateTable();
        created = true;
    } catch (const std::exception& e) {
        message = tr("Table create failed: ") + QStringLiteral("\r\n") + ToQString(e.what());
    }
    FCreator->SetTableInfo(nullptr);
    // The SQL text is shown whether creation worked or not, so a failure can be read next to the
    // statement that caused it.
    FSqlMessage->SetSql(ToQString(FCreator->GetSqlText()));
    FSqlMessage->SetMessage(message);
    ExecModal(*FSqlMessage);
    // Set only after the message window closes; a failed attempt leaves the dialog open for
    // corrections.
    FCreated = created;
    if (FCreated) {
        accept();
    }
}

void TCreateTableDlg::CancelBtnClick() {
    // Cancel always reports no table, even after an earlier failed attempt.
    FCreated = false;
    reject();
}

}  // namespace tavrio
