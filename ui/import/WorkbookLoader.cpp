#include "ui/import/WorkbookLoader.h"

#include <QFileInfo>
#include <utility>

#include "input/ExcelReader.h"
#include "platform/UiServices.h"
#include "ui/common/QtText.h"

namespace tavrio {
namespace {

// A .xls workbook of 8 MB reads in some 20 ms; a package of 800 KB as fast.
std::int64_t gBackgroundBytes = std::int64_t{8} << 20;

}  // namespace

TWorkbookLoader::TWorkbookLoader(QWidget& busyWidget) : QObject(&busyWidget), FBusyWidget(busyWidget) {}

TWorkbookLoader::~TWorkbookLoader() {
    // Each cancels and waits for its thread, which may still be posting to this object.
    FOpening.reset();
    FEnding.clear();
}

void TWorkbookLoader::SetBackgroundBytes(std::int64_t bytes) {
    gBackgroundBytes = bytes;
}

bool TWorkbookLoader::ReadsInBackground(const QString& fileName) {
    const std::int64_t size = QFileInfo(fileName).size();
    const bool package = TExcelReader::IsPackageWorkbook(ToUtf8(fileName)) ||
                         TExcelReader::IsProviderWorkbook(ToUtf8(fileName));
    return size >= (package ? gBackgroundBytes / 10 : gBackgroundBytes);
}

void TWorkbookLoader::StartHere(const QString& fileName, TSheetChoice choice) {
    Cancel();
    const std::string name = ToUtf8(fileName);
    TOpenedWorkbook opened;
    try {
        opened = TWorkbookOpening::Whole(name, choice);
    } catch (const std::exception& e) {
        if (OnFailed) {
            OnFailed(ToQString(NamingFile(name, e.what())));
        }
        return;
    }
    if (OnWhole) {
        OnWhole(opened, choice);
    }
}

void TWorkbookLoader::Start(const QString& fileName, TSheetChoice choice) {
    if (!ReadsInBackground(fileName)) {
        StartHere(fileName, choice);
        return;
    }
    Cancel();
    const std::string name = ToUtf8(fileName);
    const std::uint64_t serial = ++FSerial;
    // Each delivery crosses to the window's thread and is dropped there when a later Start or a
    // Cancel came first. The loader outlives the thread (its destructor waits for it).
    auto post = [this, serial](std::function<void()> deliver) {
        QMetaObject::invokeMethod(
            this,
            [this, serial, deliver = std::move(deliver)] {
                if (serial == FSerial && FOpening) {
                    deliver();
                }
            },
            Qt::QueuedConnection);
    };
    FOpening = std::make_unique<TWorkbookOpening>(
        name, choice,
        [this, post](TOpenedWorkbook opened) {
            post([this, opened = std::move(opened)] {
                const TSheetChoice chosen = FOpening->Choice();
                if (OnGlance) {
                    OnGlance(opened, chosen);
                }
            });
        },
        [this, post](TOpenedWorkbook opened) {
            post([this, opened = std::move(opened)] {
                const TSheetChoice chosen = FOpening->Choice();
                Finish();
                if (OnWhole) {
                    OnWhole(opened, chosen);
                }
            });
        },
        [this, post](const std::string& message, const std::vector<std::string>& notices) {
            post([this, message, notices] {
                Finish();
                for (const std::string& notice : notices) {
                    ProviderNoticeService().ShowNotice(notice);
                }
                if (OnFailed) {
                    OnFailed(ToQString(message));
                }
            });
        });
    FBusyWidget.setCursor(Qt::BusyCursor);
    if (OnBusy) {
        OnBusy(true);
    }
}

void TWorkbookLoader::Cancel() {
    if (!FOpening) {
        return;
    }
    ++FSerial;
    Finish();
}

void TWorkbookLoader::Finish() {
    if (!FOpening) {
        return;
    }
    FOpening->Cancel();
    // The thread ends on its own once it sees the cancel; waiting for it here would stop the
    // window for as long as its current step takes, so it is left to end.
    std::erase_if(FEnding, [](const auto& opening) { return opening->IsDone(); });
    FEnding.push_back(std::move(FOpening));
    FBusyWidget.unsetCursor();
    if (OnBusy) {
        OnBusy(false);
    }
}

}  // namespace tavrio
