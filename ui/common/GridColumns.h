#pragma once

#include <QStringList>
#include <functional>

class QTableView;

namespace tavrio {

// Sizes every visible column of `grid` to what it shows: the widest of its heading, its cells
// and the texts `choices` gives for the column (the entries of its drop-down editor), between a
// floor (a few letters) and a ceiling (a long name is cut rather than pushing the others out of
// sight). Returns the width the grid needs to show every visible column side by side without a
// horizontal scroll bar, frame, row headings and vertical scroll bar included.
int FitColumnsToContents(QTableView& grid,
                         const std::function<QStringList(int column)>& choices = {});

}  // namespace tavrio
