#pragma once
// TExtStringGrid as assistive technology reads it: a table whose column headers are the
// title row's captions, whose rows are the data rows and whose cells carry their texts.
// Hidden columns are left out, as they are on the screen. The interfaces are made only when
// a screen reader asks; a fill or a paint never touches them.
#include <QModelIndex>

class TExtStringGrid;

namespace tovan {

// Installs the grid's accessible interface for every TExtStringGrid (once per process).
void InstallGridAccessible();

// The accessible child that stands for the model index: the headers of the shown columns
// come first, then the cells row by row; -1 for a hidden column.
int AccessibleChildIndex(const TExtStringGrid &grid, const QModelIndex &index);

}  // namespace tovan
