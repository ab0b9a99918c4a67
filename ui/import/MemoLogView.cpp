#include "ui/import/MemoLogView.h"

#include "ui/common/QtText.h"

namespace tavrio {

void TMemoLogView::AppendLine(std::string_view text) {
    if (FMemo) {
        FMemo->appendPlainText(ToQString(text));
    }
}

void TMemoLogView::Clear() {
    if (FMemo) {
        FMemo->clear();
    }
}

}  // namespace tavrio
