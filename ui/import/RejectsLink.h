#pragma once

#include "ui/common/HyperLink.h"

namespace tavrio {

class TDataLoader;

// The link under a run's log to the reject workbook the run wrote: "12 rows failed: open
// orders.rejects.xlsx" (after a Check: "12 rows would fail: ..."). A click opens the workbook with
// the desktop's program for it, through THyperLink's replaceable opener. Hidden until a run has
// written a reject workbook; the window hides it again when its next run starts.
class TRejectsLink : public THyperLink {
    Q_OBJECT

public:
    explicit TRejectsLink(QWidget* parent = nullptr);

    // Shows the link to what the loader's last run wrote, or hides it when it wrote nothing.
    void ShowRejects(const TDataLoader& loader, bool check);
    // What a click does: opens the workbook, or, when no program opens it, says which file it
    // is and offers its folder (dlgNoProgram: btnOpenFolder, btnCopyPath, Close).
    void OpenRejects();

private:
    QString FFile;
};

}  // namespace tavrio
