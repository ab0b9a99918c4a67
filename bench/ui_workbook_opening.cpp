// A big workbook chosen in the import form's file name box and on the wizard's first page
// (offscreen): the time until the sheet list and the first preview rows show (goal <= 0.5 s for
// any size), until the row count shows, and the largest gap between two event-processing passes
// of the window's thread meanwhile (goal <= 50 ms). A timed command, not a Google Benchmark.
//
//   bench_ui_workbook_opening BOOK.xlsx [BOOK.xls ...]
//
// The 1,000,000-row workbooks: bench/data/make_xlsx_bench.py --rows 1000001 and
// bench/data/make_xls_bench.py --rows 1000000 (see bench/ui_workbook_opening.sh).
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "UiBenchSupport.h"
#include "database/DataOperator.h"
#include "engine/Config.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/QtServices.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/XlsLoadForm.h"

using namespace tavrio;
using namespace tavrio::bench;

namespace {

struct TFigures {
    double FirstRowsMs = -1;
    double CountMs = -1;
    double LongestGapMs = 0;
};

// Starts the choice, then runs the event loop with a 1 ms timer whose ticks measure the gaps,
// until the rows show and then until the workbook is read.
TFigures Measure(const std::function<void()>& choose, const std::function<bool()>& rowsShown,
                 const std::function<bool()>& reading) {
    TFigures figures;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        figures.LongestGapMs = std::max(figures.LongestGapMs, Ms(sinceTick));
        sinceTick.restart();
    });
    clock.start();
    choose();
    // The choosing itself runs on the window's thread: it counts as a gap.
    figures.LongestGapMs = Ms(clock);
    sinceTick.start();
    ticker.start();
    while (figures.CountMs < 0 && clock.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (figures.FirstRowsMs < 0 && rowsShown()) {
            figures.FirstRowsMs = Ms(clock);
        }
        if (figures.FirstRowsMs >= 0 && !reading()) {
            figures.CountMs = Ms(clock);
        }
    }
    ticker.stop();
    return figures;
}

void Print(const char* window, const QString& book, const TFigures& figures, const QString& rows) {
    std::printf("%-7s %s: first rows %.0f ms, count (%s) %.0f ms, largest event gap %.1f ms\n",
                window, qPrintable(book), figures.FirstRowsMs, qPrintable(rows), figures.CountMs,
                figures.LongestGapMs);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    InstallQtServices();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ui_workbook_opening BOOK [BOOK ...]\n");
        return 2;
    }
    TDataOperator data;
    TConfig dialect(data);
    for (int i = 1; i < argc; ++i) {
        const QString book = QString::fromLocal8Bit(argv[i]);
        {
            TXlsLoadForm form(data);
            form.resize(870, 569);
            form.show();
            auto* grid = form.findChild<QTableWidget*>(QStringLiteral("SheetGrid"));
            auto* rows = form.findChild<QLabel*>(QStringLiteral("lblRows"));
            const TFigures figures = Measure(
                [&] { form.findChild<QLineEdit*>(QStringLiteral("edtFilenameEdit"))->setText(book); },
                [&] { return grid->rowCount() > 0; }, [&] { return form.IsReadingWorkbook(); });
            Print("form", book, figures, rows->text());
        }
        {
            TImportWizard wizard(dialect);
            wizard.Start();
            TOpenExcelDlg& page1 = wizard.Page1();
            const TFigures figures = Measure(
                [&] {
                    page1.edtFilename->SetFileName(book);
                    page1.edtFilenameChange();
                },
                [&] { return page1.SheetGrid->rowCount() > 0; },
                [&] { return page1.IsReadingWorkbook(); });
            Print("wizard", book, figures, page1.lblRows->text());
        }
    }
    return 0;
}
