#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/SheetPreview.h"

namespace tavrio {

class TExcelReader;

// The sheet a window shows: one sheet by its index (0-based), or every sheet in turn.
struct TSheetChoice {
    bool AllSheets = false;
    std::int32_t Index = 0;
};

// A workbook open in a row source with the chosen sheet current, as an opening delivers it.
struct TOpenedWorkbook {
    std::shared_ptr<TExcelReader> Reader;
    std::vector<std::string> SheetNames;
    TSheetSummary Summary;
    // False for the glance: the reader holds only the sheet's first rows, Summary.RowCount and
    // the reader's row count count only those.
    bool Whole = false;
};

// Opens a workbook on a thread of its own, so the window that asked stays answering however big
// the file is. It delivers twice: first a glance at the chosen sheet's first rows (a few
// milliseconds for any size), then the whole workbook with the sheet chosen and counted. A
// failure is delivered instead, with the message the window shows (naming the file) and the
// provider notices the readers raised meanwhile, for the window to show in their place.
//
// The callbacks run on the opening's thread; a window hands them over to its own. Cancel (or
// the destructor, which waits for the thread) stops a read in progress: nothing more is
// delivered after Cancel returns, except a delivery already running.
class TWorkbookOpening {
public:
    static constexpr std::int32_t kGlanceRows = 64;

    using TDeliver = std::function<void(TOpenedWorkbook opened)>;
    using TFail = std::function<void(const std::string& message,
                                     const std::vector<std::string>& notices)>;

    TWorkbookOpening(std::string fileName, TSheetChoice choice, TDeliver glance, TDeliver whole,
                     TFail fail);
    ~TWorkbookOpening();
    TWorkbookOpening(const TWorkbookOpening&) = delete;
    TWorkbookOpening& operator=(const TWorkbookOpening&) = delete;

    void Cancel();
    // Whether the thread has ended (its last delivery made or dropped).
    bool IsDone() const { return FDone.load(); }
    const std::string& FileName() const { return FFileName; }
    const TSheetChoice& Choice() const { return FChoice; }

    // The two steps on the calling thread (tests, tools): a glance, and the whole workbook.
    // Failures raise TException naming the file.
    static TOpenedWorkbook Glance(const std::string& fileName, TSheetChoice choice,
                                  const std::atomic<bool>* cancelled = nullptr);
    static TOpenedWorkbook Whole(const std::string& fileName, TSheetChoice choice,
                                 const std::atomic<bool>* cancelled = nullptr);

private:
    void Run();

    std::string FFileName;
    TSheetChoice FChoice;
    TDeliver FGlance;
    TDeliver FWhole;
    TFail FFail;
    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FDone{false};
    std::thread FThread;
};

}  // namespace tavrio
