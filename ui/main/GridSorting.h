#pragma once

// Sorting a grid by the column whose title was clicked: the statement of the
// grid's dataset gets an ORDER BY on the column's field (a second click on
// the same column sorts descending), the dataset is read again and the
// cursor returns to the record it was on. Only a column of a data field
// sorts, and only while the dataset is browsing. A statement that no longer
// opens is put back as it was.

class TrDBGrid;

// Whether the grid's dataset now reads its rows in the new order.
bool SortByColumn(TrDBGrid* grid, int column);
