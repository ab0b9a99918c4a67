/*
 * Fills, reads and sets the load type combo box; a choice is read by its exact text first and by
 * its current position only when no entry has that text.
 */
#include "ui/import/LoadTypeBox.h"

#include <QComboBox>
#include <algorithm>

namespace tavrio {

void FillLoadTypes(QComboBox& box) {
    box.clear();
    box.addItems({QStringLiteral("Append"), QStringLiteral("Replace"), QStringLiteral("Update")});
}

TLoadType ChosenLoadType(const QComboBox& box) {
    int index = box.findText(box.currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        index = box.currentIndex();
    }
    // With no text match and no current entry both indexes are -1, so entry 0 is taken.
    return LoadTypeOfNumber(std::max(index, 0));
}

void ChooseLoadType(QComboBox& box, TLoadType type) {
    box.setCurrentIndex(LoadTypeNumber(type));
}

}  // namespace tavrio
