#pragma once
// How the class windows show a class's month in their day grid.
#include "app/orders/class_cancellations.h"

namespace jidelna {

class StringDayGrid;

// The cells with their day colours, the names column at least as wide as designed.
void ShowClassCells(StringDayGrid& grid, const ClassDayCells& cells);
// The last column back at the default width (or its text's), as the window's resize leaves it.
void ResetLastColumnWidth(StringDayGrid& grid);

}  // namespace jidelna
