#pragma once

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;
class QWidget;

namespace tavrio {

class TFileNameEdit;
class TRejectsLink;

// The import form's controls and their layout: the workbook side (1), the table side (2) and the
// import commands (3) over the pages Preview, Import and Log. Setup makes them as children of
// the form, with their names, captions and accessible names; the form wires them.
struct TXlsLoadFormUi {
    void Setup(QWidget* form);

    TFileNameEdit* edtFilename = nullptr;
    QComboBox* cbbSheet = nullptr;
    QLabel* lblRows = nullptr;
    QCheckBox* chkHeader = nullptr;
    QPushButton* btnSelectColumn = nullptr;
    QPushButton* btnCancelOpen = nullptr;  // shown while a big workbook is read
    QTableWidget* SheetGrid = nullptr;
    QLabel* lblSchema = nullptr;
    QComboBox* cbbSchema = nullptr;
    QComboBox* cbbTable = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnShowData = nullptr;
    QPushButton* btnShowCount = nullptr;
    QTableView* FieldGrid = nullptr;
    QComboBox* cbbLoadRows = nullptr;
    QSpinBox* edtLoadRows = nullptr;
    QSpinBox* edtSkipRows = nullptr;
    QComboBox* cbbLoadType = nullptr;
    QLabel* lblUpdateKey = nullptr;
    QComboBox* cbbUpdateKey = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnResume = nullptr;
    QPushButton* btnSaveSql = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnHelp = nullptr;
    QTabWidget* pgcPages = nullptr;
    QSplitter* splSections = nullptr;
    QSplitter* splSides = nullptr;
    QTableWidget* PreviewGrid = nullptr;
    QProgressBar* pbImport = nullptr;
    QLabel* lblNotify = nullptr;
    QLabel* lblPercent = nullptr;
    QLabel* lblMessage = nullptr;
    TFileNameEdit* edtLogFile = nullptr;
    QPlainTextEdit* memOutput = nullptr;
    // Under the log: the reject workbook of the last run, when it wrote one.
    TRejectsLink* lblRejects = nullptr;
    // The grids' Font context command.
    QAction* mniFont = nullptr;

private:
    QWidget* BuildSourceSection(QWidget* form);
    QWidget* BuildTableSection(QWidget* form);
    QWidget* BuildImportSection(QWidget* form);
    QWidget* BuildLowerPages(QWidget* form);
};

}  // namespace tavrio
