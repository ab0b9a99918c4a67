#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/WorkbookOpening.h"

namespace tavrio {

// How an import window opens a workbook and chooses its sheet without stopping. A small workbook
// is read on the window's thread, at once, as before; a big one on a thread of its own: the
// window gets a glance at the sheet's first rows first, then the whole workbook with its row
// count, and shows a busy cursor meanwhile, answering throughout. A new Start or Cancel drops
// the read in progress; what it would still deliver is discarded.
class TWorkbookLoader : public QObject {
    Q_OBJECT

public:
    // `busyWidget` shows the busy cursor while a read runs in the background.
    explicit TWorkbookLoader(QWidget& busyWidget);
    ~TWorkbookLoader() override;

    // Called on the window's thread. Glance comes before Whole for a big workbook only; Failed
    // gets the message to show, which names the file, after the provider notices were shown.
    std::function<void(const TOpenedWorkbook&, TSheetChoice)> OnGlance;
    std::function<void(const TOpenedWorkbook&, TSheetChoice)> OnWhole;
    std::function<void(const QString&)> OnFailed;
    // Around a read in the background (busy: true), also when it is cancelled.
    std::function<void(bool)> OnBusy;

    // Reads in the background when ReadsInBackground says so, else here and now.
    void Start(const QString& fileName, TSheetChoice choice);
    // Reads here and now whatever the size (what must be read before the caller goes on).
    void StartHere(const QString& fileName, TSheetChoice choice);
    void Cancel();
    bool IsBusy() const { return FOpening != nullptr; }

    // Files at least this big (in bytes) are read in the background; package workbooks, whose
    // cells take long to unpack, from a tenth of it.
    static void SetBackgroundBytes(std::int64_t bytes);
    static bool ReadsInBackground(const QString& fileName);

private:
    void Finish();

    QWidget& FBusyWidget;
    std::unique_ptr<TWorkbookOpening> FOpening;
    // Cancelled or finished openings whose threads may still be ending: joined once done, or
    // by the destructor.
    std::vector<std::unique_ptr<TWorkbookOpening>> FEnding;
    std::uint64_t FSerial = 0;
};

}  // namespace tavrio
