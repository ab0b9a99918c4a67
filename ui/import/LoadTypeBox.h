#pragma once

#include "engine/LoadType.h"

class QComboBox;

namespace tavrio {

// The load type lists of the import form and the wizard: "Append", "Replace", "Update" at the
// positions of their load types.
void FillLoadTypes(QComboBox& box);
// The load type the (editable) list shows: the entry its text names exactly, else the entry at
// its current position.
TLoadType ChosenLoadType(const QComboBox& box);
void ChooseLoadType(QComboBox& box, TLoadType type);

}  // namespace tavrio
