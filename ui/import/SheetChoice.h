#pragma once

#include <QComboBox>
#include <QString>

namespace tavrio {

// The name the reader gives the sheet chosen in a sheet box (the list may show it shortened,
// "Data" for an .xlsx's "Data$"), or the text the user typed into the box.
inline QString ChosenSheetName(const QComboBox& box) {
    const int index = box.currentIndex();
    if (index >= 0 && box.itemText(index) == box.currentText()) {
        const QString stored = box.itemData(index).toString();
        if (!stored.isEmpty()) {
            return stored;
        }
    }
    return box.currentText();
}

}  // namespace tavrio
