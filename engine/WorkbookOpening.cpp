/*
 * Opens a workbook through TExcelReader in two passes, a glance of kGlanceRows rows and then a
 * whole read. Both passes go through OpenWith, which installs a back-end factory that carries the
 * row limit and the cancel flag. The constructor starts a thread that runs Run, which collects
 * that thread's provider notices, hands the glance and then the whole workbook to the callbacks,
 * and reports a failure unless it was cancelled. FCancelled is polled by the back ends and by Run
 * between its steps, and FDone marks the end of the thread.
 */
#include "engine/WorkbookOpening.h"

#include <utility>

#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/UiServices.h"

namespace tavrio {
namespace {

// The provider notices of the opening's thread, kept for the window to show.
class TCollectedNotices : public TProviderNotice {
public:
    void ShowNotice(std::string_view text) override { Texts.emplace_back(text); }
    std::vector<std::string> Texts;
};

// Collects the calling thread's provider notices while it lives.
class TNoticeScope {
public:
    // Notices raised on this thread reach the collector only while the scope lives, because the
    // destructor clears the thread's service.
    explicit TNoticeScope(TProviderNotice& notices) { SetThreadProviderNoticeService(&notices); }
    ~TNoticeScope() { SetThreadProviderNoticeService(nullptr); }
    // Copying is deleted because a copy's destructor would clear the service while the first scope
    // still lives.
    TNoticeScope(const TNoticeScope&) = delete;
    TNoticeScope& operator=(const TNoticeScope&) = delete;
};

TOpenedWorkbook OpenWith(const std::string& fileName, TSheetChoice choice, std::int32_t glanceRows,
                         const std::atomic<bool>* cancelled) {
    auto reader = std::make_shared<TExcelReader>();
    reader->SetFileName(fileName);
    // Open calls the factory and gets a back end, and this lambda stamps that back end with the
    // row limit and the cancel pointer. A limit of 0 means a whole read, and a null back end is
    // passed on as it is.
    reader->SetBackendFactory([glanceRows, cancelled](const std::string& name) {
        std::unique_ptr<TExcelObject> backend = TExcelReader::CreateBackend(name);
        if (backend) {
            backend->GlanceRows = glanceRows;
            backend->Cancelled = cancelled;
        }
        return backend;
    });
    reader->Open();
    // Back ends that read fast enough read whole even when asked for a glance.
    const bool glance = reader->GetBackend() != nullptr && reader->GetBackend()->IsGlance();
    TOpenedWorkbook opened;
    opened.SheetNames = reader->GetSheetNames();
    if (!opened.SheetNames.empty()) {
        // A glance at all sheets looks at the first one: counting the others means reading them.
        const bool allSheets = choice.AllSheets && !glance;
        // With AllSheets the index passed is 0. Otherwise choice.Index passes through and
        // allSheets is false.
        opened.Summary = SelectPreviewSheet(*reader, allSheets, choice.AllSheets ? 0 : choice.Index);
    }
    opened.Reader = std::move(reader);
    // When a fast back end reads everything during the glance pass, Whole comes out true, and Run
    // treats that result as the final delivery.
    opened.Whole = !glance;
    return opened;
}

}  // namespace

TOpenedWorkbook TWorkbookOpening::Glance(const std::string& fileName, TSheetChoice choice,
                                         const std::atomic<bool>* cancelled) {
    return OpenWith(fileName, choice, kGlanceRows, cancelled);
}

TOpenedWorkbook TWorkbookOpening::Whole(const std::string& fileName, TSheetChoice choice,
                                        const std::atomic<bool>* cancelled) {
    return OpenWith(fileName, choice, 0, cancelled);
}

TWorkbookOpening::TWorkbookOpening(std::string fileName, TSheetChoice choice, TDeliver glance,
                                   TDeliver whole, TFail fail)
    : FFileName(std::move(fileName)),
      FChoice(choice),
      FGlance(std::move(glance)),
      FWhole(std::move(whole)),
      FFail(std::move(fail)) {
    // FThread is declared last and assigned in the body, so every member that Run reads is already
    // set when the thread starts.
    FThread = std::thread([this] { Run(); });
}

TWorkbookOpening::~TWorkbookOpening() {
    // Setting the cancel flag first makes a read in progress stop, so the join does not wait for
    // the rest of a big file.
    Cancel();
    if (FThread.joinable()) {
        FThread.join();
    }
}

void TWorkbookOpening::Cancel() {
    FCancelled.store(true);
}

void TWorkbookOpening::Run() {
    // FDone is set on every exit, whether Run returns after a cancel, after a delivery, or after a
    // caught failure.
    struct TDoneMark {
        std::atomic<bool>& Done;
        ~TDoneMark() { Done.store(true); }
    } done{FDone};
    TCollectedNotices notices;
    const TNoticeScope scope(notices);
    try {
        TOpenedWorkbook glance = Glance(FFileName, FChoice, &FCancelled);
        if (FCancelled.load()) {
            return;
        }
        // If the glance already read the whole workbook, it is delivered once as the whole result
        // and the second read is skipped.
        if (glance.Whole) {
            FWhole(std::move(glance));
            return;
        }
        FGlance(std::move(glance));
        TOpenedWorkbook whole = Whole(FFileName, FChoice, &FCancelled);
        if (FCancelled.load()) {
            return;
        }
        FWhole(std::move(whole));
    } catch (const std::exception& e) {
        // The back ends stop a cancelled read by raising, so a failure that comes after Cancel is
        // dropped rather than reported.
        if (!FCancelled.load()) {
            FFail(NamingFile(FFileName, e.what()), notices.Texts);
        }
    }
}

}  // namespace tavrio
